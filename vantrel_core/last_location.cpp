#include "last_location.h"

#include "vantrel_core/platform/preferences_store.h"

LastLocation::LastLocation(std::shared_ptr<PreferencesStore> preferences) : preferences(std::move(preferences)) {}

std::optional<QString> LastLocation::read(const QString& userId) const
{
    if (preferences) {
        try {
            if (auto stored = preferences->getString(keyFor(userId)))
                return stored;
        } catch (...) {
            // The memory copy serves when the store cannot be read.
        }
    }
    auto it = memory.constFind(userId);
    if (it == memory.constEnd())
        return std::nullopt;
    return *it;
}

void LastLocation::write(const QString& userId, const QString& path)
{
    memory.insert(userId, path);
    if (!preferences)
        return;
    try {
        // Started, not awaited; a failure leaves the memory copy in charge.
        preferences->setString(keyFor(userId), path);
    } catch (...) {
    }
}
