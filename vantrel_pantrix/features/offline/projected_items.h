#pragma once

#include "vantrel_pantrix/features/offline/local_projection.h"

#include <QHash>
#include <QSet>

#include <optional>
#include <utility>
#include <vector>

/// The items of one list as `projectItems` gives them, kept between changes. It
/// holds the projection of one state of the service's copy and the outbox (its
/// stamp); after an edit that changed single items it re-projects just those
/// items, and it tells a reader which items changed since the version it read.
class ProjectedItems {
public:
    /// The revisions of the service's items and of the outbox it was projected from.
    struct Stamp {
        quint64 server = 0;
        quint64 outbox = 0;
        bool operator==(const Stamp&) const = default;
    };

    /// Whether it holds the projection of that state.
    bool holds(Stamp stamp) const { return built && stamp == stamped; }
    /// Projects the whole list anew; every reader's version is then out of date.
    void rebuild(const QString& listId, const std::vector<ListItem>& server, const OpList& ops, Stamp stamp);
    /// Re-projects one item after an edit that changed the outbox for it alone
    /// (the service's items are those of the last rebuild). False when that cannot
    /// be done item by item; the projection is then left as it was.
    bool patch(const std::vector<ListItem>& server, const OpList& ops, const QString& itemId, Stamp stamp);
    /// Whether the item of the last patch was checked before it or is checked after it.
    bool patchedChecked() const { return lastPatchChecked; }

    /// Forgets the projection: the next reader rebuilds it.
    void invalidate() { built = false; }
    /// The place of an item among the service's items it was projected from, when
    /// those are still the items of that revision.
    std::optional<int> serverIndexOf(const QString& itemId, quint64 serverRevision) const
    {
        const auto at = serverIndex.constFind(itemId);
        if (!built || !patchable || serverRevision != stamped.server || at == serverIndex.cend())
            return std::nullopt;
        return *at;
    }

    /// Unchecked items first, then checked ones, each part in replay order.
    const std::vector<ListItem>& items() const { return ordered; }
    const ListItem* find(const QString& itemId) const;
    int uncheckedCount() const { return unchecked; }
    /// Whether the projection lists item `a` before item `b`; an item not on the list comes last.
    bool isBefore(const QString& a, const QString& b) const;

    /// Counts rebuilds and patches.
    quint64 version() const { return current; }
    /// The ids of the items changed since `version`; none when the whole list may have changed.
    std::optional<QSet<QString>> changedSince(quint64 version) const;

private:
    /// The place of the entry of that rank, or -1.
    int indexOf(qint64 rank) const;
    /// Where an entry of that rank goes among the checked or the unchecked items.
    int insertionPoint(bool checked, qint64 rank) const;
    void record(const QString& itemId);
    /// Checked or not, and the rank, of an item on the list.
    std::optional<std::pair<bool, qint64>> placeOf(const QString& itemId) const;

    bool built = false;
    Stamp stamped;
    QString listId;
    std::vector<ListItem> ordered;
    // The replay rank of each entry of `ordered` (service items by their place,
    // then added items in the order of their adds), and of each item id.
    std::vector<qint64> ranks;
    QHash<QString, qint64> rankOf;
    QHash<QString, int> serverIndex;
    qint64 nextRank = 0;
    int unchecked = 0;
    // False when ids repeat: item by item is then not safe.
    bool patchable = true;
    bool lastPatchChecked = true;
    quint64 current = 0;
    // Changes after `logFrom` are all in `log`.
    quint64 logFrom = 0;
    std::vector<std::pair<quint64, QString>> log;
};
