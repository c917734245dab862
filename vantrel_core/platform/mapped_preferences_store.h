#pragma once

#include "preferences_store.h"

#include <QHash>

#include <variant>

/// A preferences store that serves reads from values held in memory. A write
/// changes them at once; the store behind it says when the write is stored.
class MappedPreferencesStore : public PreferencesStore {
public:
    using Value = std::variant<QString, QStringList>;
    using Values = QHash<QString, Value>;

    std::optional<QString> getString(const QString& key) const override;
    std::optional<QStringList> getStringList(const QString& key) const override;
    QFuture<bool> setString(const QString& key, const QString& value) override;
    QFuture<bool> setStringList(const QString& key, const QStringList& value) override;
    QFuture<bool> remove(const QString& key) override;

protected:
    MappedPreferencesStore() = default;
    explicit MappedPreferencesStore(Values initial)
        : m_values(std::move(initial))
    {
    }

    /// Called once `key` was set or removed in memory; gives the future of that write.
    virtual QFuture<bool> changed(const QString& key) = 0;

    Values m_values;
};
