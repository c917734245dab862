#pragma once

#include "credential_store.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <map>

/// A credential store held in memory: for tests, and the fallback where the
/// platform has no secure store (the secret then lives only as long as the process).
/// Every operation completes on a later turn of the event loop, as the keychain does.
class MemoryCredentialStore final : public CredentialStore {
public:
    MemoryCredentialStore();
    ~MemoryCredentialStore() override;

    QFuture<std::optional<QString>> read(const QString& key) override;
    QFuture<bool> write(const QString& key, const QString& value) override;
    QFuture<bool> remove(const QString& key) override;

    /// While failing, reads give nothing and writes and removals change nothing and give false.
    void setFailing(bool failing) { m_failing = failing; }

    /// Direct access for tests, bypassing the asynchronous interface.
    std::optional<QString> value(const QString& key) const;
    void setValue(const QString& key, const QString& value) { m_values.insert(key, value); }
    bool contains(const QString& key) const { return m_values.contains(key); }

private:
    template <typename T>
    QFuture<T> later(T value);

    QHash<QString, QString> m_values;
    bool m_failing = false;
    // Results not yet delivered, by call number. The store owns them (not the
    // queued calls), so a queued call dropped at shutdown never destroys an
    // unfinished promise; the destructor delivers whatever is left.
    std::map<quint64, std::function<void()>> m_pending;
    quint64 m_nextCall = 0;
    QObject m_context;
};
