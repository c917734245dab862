#pragma once

#include "vantrel_core/platform/credential_store.h"

#include <QObject>
#include <QString>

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

private:
    void switchToMemory();

    QString m_service;
    bool m_usingMemory = false;
    std::unique_ptr<MemoryCredentialStore> m_memory;
    std::unique_ptr<QObject> m_context;
};
