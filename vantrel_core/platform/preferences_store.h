#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

#include <optional>

/// The key-value preferences store: one instance for the process.
/// Reads are synchronous from the values loaded at opening; a write takes effect
/// for later reads at once and its future completes (true) once it is stored,
/// or false when storing failed.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;
    /// Loads every value. Completes once reads can be served.
    virtual QFuture<void> open() = 0;
    virtual std::optional<QString> getString(const QString& key) const = 0;
    virtual std::optional<QStringList> getStringList(const QString& key) const = 0;
    virtual QFuture<bool> setString(const QString& key, const QString& value) = 0;
    virtual QFuture<bool> setStringList(const QString& key, const QStringList& value) = 0;
    virtual QFuture<bool> remove(const QString& key) = 0;
};
