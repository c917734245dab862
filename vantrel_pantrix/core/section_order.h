#pragma once

#include "vantrel_pantrix/features/lists/models.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

/// The saved order of stores, sections and items on this device: a map from an
/// order scope to ids in order. Members keep their insertion order; replacing a
/// member's list keeps its place, a new scope goes at the end.
class SavedOrder {
public:
    /// The saved ids of a scope; none when the scope has no saved list.
    const QStringList* find(const QString& scope) const;
    QStringList value(const QString& scope) const;
    void set(const QString& scope, QStringList ids);
    bool isEmpty() const { return members.empty(); }
    int size() const { return int(members.size()); }
    const std::vector<std::pair<QString, QStringList>>& entries() const { return members; }

    bool operator==(const SavedOrder& other) const { return members == other.members; }

private:
    std::vector<std::pair<QString, QStringList>> members;
    QHash<QString, int> index;
};

/// Scope of the store order of a list: "list:" + list id.
inline QString storeOrderScope(const QString& listId) { return QStringLiteral("list:") + listId; }

/// Scope of an item order: "items:" + store id ("-" without one) + ":" + section id.
QString itemOrderScope(const std::optional<QString>& storeId, const QString& sectionId);

/// The entries in saved order: first those the saved ids name (first place of a
/// repeated id, vanished ids skipped), then the others in the given order.
template <class T, class IdOf>
std::vector<T> inSavedOrder(const std::vector<T>& entries, IdOf idOf, const QStringList* saved)
{
    if (!saved || saved->isEmpty())
        return entries;
    QHash<QString, const T*> byId;
    byId.reserve(qsizetype(entries.size()));
    for (const T& entry : entries)
        byId.insert(idOf(entry), &entry);
    std::vector<T> out;
    out.reserve(entries.size());
    QSet<QString> savedSet;
    savedSet.reserve(saved->size());
    for (const QString& id : *saved) {
        if (savedSet.contains(id))
            continue;
        savedSet.insert(id);
        if (const auto it = byId.constFind(id); it != byId.cend())
            out.push_back(**it);
    }
    for (const T& entry : entries)
        if (!savedSet.contains(idOf(entry)))
            out.push_back(entry);
    return out;
}

/// The stores in saved order under "list:" + list id.
std::vector<Store> orderStores(const std::vector<Store>& stores, const QString& listId, const SavedOrder& saved);
/// The sections of one store, in saved order under the store id.
std::vector<Section> orderSections(const std::vector<Section>& sections, const QString& storeId,
                                   const SavedOrder& saved);
/// The items in saved order under the scope.
std::vector<ListItem> orderItems(const std::vector<ListItem>& items, const QString& scope, const SavedOrder& saved);
