#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class PreferencesStore;

/// Remembers, per user, the last location that may be restored at start-up.
/// Kept in memory and, when there is a preferences store, under
/// "last_location." followed by the user id.
class LastLocation {
public:
    explicit LastLocation(std::shared_ptr<PreferencesStore> preferences = nullptr);

    std::optional<QString> read(const QString& userId) const;
    void write(const QString& userId, const QString& path);

    static QString keyFor(const QString& userId) { return QStringLiteral("last_location.") + userId; }

private:
    std::shared_ptr<PreferencesStore> preferences;
    QHash<QString, QString> memory;
};
