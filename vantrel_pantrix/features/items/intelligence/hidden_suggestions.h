#pragma once

#include "vantrel_core/platform/provider_container.h"

#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>

class PreferencesStore;

/// The items one account asked not to be offered for an empty add field. Kept
/// per user key in the preferences store, in the order they were hidden. Only
/// that offer leaves them out; typed text still finds them.
class HiddenSuggestions : public QObject {
    Q_OBJECT
public:
    HiddenSuggestions(QString userKey, std::shared_ptr<PreferencesStore> prefs);

    /// The preferences key of a user's hidden items.
    static QString key(const QString& userKey);
    /// The key an item name is hidden under: trimmed and lower-cased, as the check-off history keys it.
    static QString keyOf(const QString& name) { return name.trimmed().toLower(); }

    /// The names as they were hidden, oldest first.
    const QStringList& names() const { return hidden; }
    /// The keys of the hidden names.
    QSet<QString> keys() const;
    bool isHidden(const QString& name) const;

    /// Leaves the item out of the empty field's offer; nothing when it is hidden already.
    void hide(const QString& name);
    /// Offers the item again; nothing when it is not hidden.
    void unhide(const QString& name);

signals:
    void changed();

private:
    void save();

    QString user;
    std::shared_ptr<PreferencesStore> prefs;
    QStringList hidden;
};

/// The hidden items of the current user key; null without a user.
extern const Provider<std::shared_ptr<HiddenSuggestions>> hiddenSuggestionsProvider;
