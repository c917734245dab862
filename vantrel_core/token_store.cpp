/*
 * Reads, writes and removes the session token through the credential store, with an in-memory
 * fallback for a refused write. read() asks the credential store first and uses the fallback only
 * when that gives nothing.
 */
#include "token_store.h"

#include "vantrel_core/platform/credential_store.h"

#include <QCoroFuture>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTokenStore, "pantrix.token")

SecureTokenStore::SecureTokenStore(std::shared_ptr<CredentialStore> store, QString key)
    : m_store(std::move(store))
    , m_key(std::move(key))
{
}

// The coroutines copy what they use, so they never touch a store that went away.
QCoro::Task<std::optional<QString>> SecureTokenStore::read()
{
    // Local shared pointers keep the store and the state alive across the await, even if this
    // object is destroyed meanwhile.
    auto store = m_store;
    auto state = m_state;
    auto stored = co_await store->read(m_key);
    if (stored)
        co_return stored;
    co_return state->fallback;
}

QCoro::Task<> SecureTokenStore::write(QString token)
{
    auto store = m_store;
    auto state = m_state;
    // Set before the await, so a read() that finds nothing stored while the write is pending still
    // gets the token.
    state->fallback = token;
    const bool ok = co_await store->write(m_key, token);
    if (ok)
        state->fallback.reset();
    else
        qCWarning(lcTokenStore) << "the credential store refused the session; it is kept for this run only";
}

QCoro::Task<> SecureTokenStore::clear()
{
    auto store = m_store;
    auto state = m_state;
    state->fallback.reset();
    if (!co_await store->remove(m_key))
        qCWarning(lcTokenStore) << "the credential store could not remove the session";
}
