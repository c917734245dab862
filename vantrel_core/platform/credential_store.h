#pragma once

#include <QFuture>
#include <QString>

#include <optional>

/// The secure credential store (the keychain). Every operation is asynchronous;
/// a read of a missing key gives nothing, a failed write or delete gives false.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    virtual QFuture<std::optional<QString>> read(const QString& key) = 0;
    virtual QFuture<bool> write(const QString& key, const QString& value) = 0;
    virtual QFuture<bool> remove(const QString& key) = 0;
};
