#pragma once

#include "vantrel_core/platform/credential_store.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class MemoryCredentialStore;

/// The credential store over the platform keychain (QtKeychain: the macOS
/// keychain, the Secret Service on Linux). Where no keychain service can be
/// reached, it keeps secrets in memory for the rest of the run: never in a
/// file. The next start then simply asks the person to sign in again.
class KeychainCredentialStore final : public CredentialStore {
public:
    explicit KeychainCredentialStore(QString service);
    ~KeychainCredentialStore() override;

    QFuture<std::optional<QString>> read(const QString& key) override;
    QFuture<bool> write(const QString& key, const QString& value) override;
    QFuture<bool> remove(const QString& key) override;

    /// Whether the keychain proved unreachable and secrets now live in memory.
    bool usingMemory() const { return m_usingMemory; }

    /// What the person is told, once, when a secret is kept in memory.
    static constexpr const char* memoryNotice =
        "No keychain is available: your sign-in is kept for this run only.";
    /// Called once, on the first secret written to memory (the sign-in that
    /// will not outlast the run), to tell the person `memoryNotice`.
    void setMemoryNotice(std::function<void()> tell) { m_tell = std::move(tell); }

private:
    void switchToMemory();
    QFuture<bool> writeToMemory(const QString& key, const QString& value);

    QString m_service;
    bool m_usingMemory = false;
    std::unique_ptr<MemoryCredentialStore> m_memory;
    std::unique_ptr<QObject> m_context;
    std::function<void()> m_tell;
    bool m_told = false;
};
