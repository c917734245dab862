/*
 * Keeps a user in memory and, given a preferences store, also as JSON text, which read() prefers
 * over the memory copy.
 */
#include "user_cache.h"

#include "vantrel_core/platform/preferences_store.h"

UserCache::UserCache(std::shared_ptr<PreferencesStore> preferences)
    : m_preferences(std::move(preferences))
{
}

std::optional<User> UserCache::read() const
{
    if (!m_preferences)
        return m_memory;
    const auto text = m_preferences->getString(QString::fromLatin1(key));
    if (!text)
        return m_memory;
    try {
        return User::fromJson(Json::parse(json::toStd(*text)));
    } catch (const std::exception&) {
        return m_memory; // damaged text: a parse or type error
    }
}

void UserCache::write(const User& user)
{
    m_memory = user;
    if (m_preferences)
        m_preferences->setString(QString::fromLatin1(key), json::toQString(user.toJson().dump()));
}

void UserCache::clear()
{
    // Both copies must go: read() falls back to memory when the stored key is missing, so a user
    // left there would come back.
    m_memory.reset();
    if (m_preferences)
        m_preferences->remove(QString::fromLatin1(key));
}
