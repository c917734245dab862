/*
 * Keeps one list's items as they look once the queued operations are replayed over the service's
 * copy. rebuild replays the whole queue, while patch replays it for a single item and moves only
 * that entry. Every entry has a rank from its replay order; ordered and ranks run in parallel,
 * rankOf leads from an id to its rank, and unchecked marks the border between two parts that are
 * each sorted by rank. Both ways of updating raise the version, and the log lets changedSince tell
 * a reader what moved on.
 */
#include "vantrel_pantrix/features/offline/projected_items.h"

#include <algorithm>

namespace {

// The readers that fell further behind regroup everything.
constexpr size_t logLimit = 1024;

} // namespace

void ProjectedItems::rebuild(const QString& list, const std::vector<ListItem>& server, const OpList& ops, Stamp stamp)
{
    // The same replay as projectItems, keeping each entry's replay rank.
    struct Entry {
        ListItem item;
        qint64 rank;
    };
    std::vector<Entry> out;
    out.reserve(server.size());
    for (size_t i = 0; i < server.size(); ++i)
        out.push_back({server[i], qint64(i)});
    // Added items rank after the service's items: with three of those at ranks 0 to 2, the first
    // add gets 3.
    qint64 next = qint64(server.size());
    for (const PendingOp* op : ops) {
        if (op->listId != list)
            continue;
        if (const auto* add = dynamic_cast<const AddItemOp*>(op)) {
            out.push_back({addedItem(*add), next++});
        } else if (const auto* update = dynamic_cast<const UpdateItemOp*>(op)) {
            const auto it =
                std::find_if(out.begin(), out.end(), [&](const Entry& e) { return e.item.id == update->itemId; });
            // An update whose item is not on the list, perhaps because an earlier operation
            // removed it, has no effect.
            if (it != out.end())
                it->item = updatedItem(it->item, *update);
        } else if (const auto* itemOp = dynamic_cast<const ItemOp*>(op)) {
            // What reaches this branch is a move to another list or a delete, and both take the
            // item off this one. UpdateItemOp is an ItemOp as well, so its test has to come first
            // or updates would remove items.
            std::erase_if(out, [&](const Entry& e) { return e.item.id == itemOp->itemId; });
        } else if (const auto* removal = dynamic_cast<const DeleteStoreOp*>(op)) {
            for (Entry& e : out) {
                if (e.item.storeId == removal->storeId) {
                    e.item.storeId = std::nullopt;
                    e.item.sectionId = std::nullopt;
                }
            }
        }
    }
    // Entries are in rank order up to here. A stable partition keeps that order inside each part,
    // which the binary searches in indexOf and insertionPoint depend on.
    std::stable_partition(out.begin(), out.end(), [](const Entry& e) { return !e.item.checked; });

    listId = list;
    ordered.clear();
    ranks.clear();
    rankOf.clear();
    serverIndex.clear();
    ordered.reserve(out.size());
    ranks.reserve(out.size());
    rankOf.reserve(qsizetype(out.size()));
    serverIndex.reserve(qsizetype(server.size()));
    patchable = true;
    unchecked = 0;
    for (Entry& e : out) {
        // rankOf can hold one rank per id, so with a repeated id patch could not tell the entries
        // apart.
        if (rankOf.contains(e.item.id))
            patchable = false;
        rankOf.insert(e.item.id, e.rank);
        unchecked += e.item.checked ? 0 : 1;
        ranks.push_back(e.rank);
        ordered.push_back(std::move(e.item));
    }
    // The service's items are checked separately: a repeated id may have left the projection
    // through a delete, yet patch would still look it up in serverIndex.
    for (size_t i = 0; i < server.size(); ++i) {
        if (serverIndex.contains(server[i].id))
            patchable = false;
        serverIndex.insert(server[i].id, int(i));
    }
    // Not the size of the list: an add deleted later in the queue has used up its rank. Three
    // service items and one such add give 4.
    nextRank = next;
    stamped = stamp;
    built = true;
    ++current;
    // Every older version now lies before logFrom, so changedSince answers none to those readers.
    logFrom = current;
    log.clear();
}

bool ProjectedItems::patch(const std::vector<ListItem>& server, const OpList& ops, const QString& itemId,
                           Stamp stamp)
{
    if (!built || !patchable)
        return false;
    // The item alone through the replay.
    std::optional<ListItem> item;
    qint64 rank = -1;
    if (const auto at = serverIndex.constFind(itemId); at != serverIndex.cend()) {
        // The stored index is only a hint; comparing the id catches a vector that no longer
        // matches the last rebuild.
        if (size_t(*at) >= server.size() || server[size_t(*at)].id != itemId)
            return false;
        item = server[size_t(*at)];
        rank = *at;
    }
    std::optional<size_t> addedAt;
    for (size_t i = 0; i < ops.size(); ++i) {
        const PendingOp* op = ops[i];
        if (op->listId != listId)
            continue;
        if (const auto* add = dynamic_cast<const AddItemOp*>(op)) {
            if (localIdFor(add->clientId) != itemId)
                continue;
            if (item)
                return false; // two items of one id
            item = addedItem(*add);
            addedAt = i;
        } else if (const auto* update = dynamic_cast<const UpdateItemOp*>(op)) {
            if (item && update->itemId == itemId)
                item = updatedItem(*item, *update);
        } else if (const auto* itemOp = dynamic_cast<const ItemOp*>(op)) {
            // Later updates in the queue then find no item and are skipped, as in rebuild.
            if (itemOp->itemId == itemId)
                item.reset();
        } else if (const auto* removal = dynamic_cast<const DeleteStoreOp*>(op)) {
            if (item && item->storeId == removal->storeId) {
                item->storeId = std::nullopt;
                item->sectionId = std::nullopt;
            }
        }
    }

    const auto known = rankOf.constFind(itemId);
    if (item && addedAt) {
        // An added item already listed keeps its rank, so renaming it does not move it.
        if (known != rankOf.cend()) {
            rank = *known;
        } else {
            // A new add replays after every other: it must be the list's last.
            for (size_t i = *addedAt + 1; i < ops.size(); ++i)
                if (ops[i]->listId == listId && dynamic_cast<const AddItemOp*>(ops[i]))
                    return false;
            rank = nextRank;
        }
    }

    int at = -1;
    if (known != rankOf.cend()) {
        at = indexOf(*known);
        if (at < 0)
            return false;
    }
    // Must be read before the entry is overwritten or erased below. Up to this point no member has
    // changed, so any new check that returns false belongs above this line.
    lastPatchChecked = (at >= 0 && ordered[size_t(at)].checked) || (item && item->checked);
    // With rank and checked state unchanged the entry stays where it is, and no other entry has to
    // shift.
    if (at >= 0 && item && *known == rank && ordered[size_t(at)].checked == item->checked) {
        ordered[size_t(at)] = std::move(*item);
    } else {
        if (at >= 0) {
            unchecked -= ordered[size_t(at)].checked ? 0 : 1;
            ordered.erase(ordered.begin() + at);
            ranks.erase(ranks.begin() + at);
            rankOf.remove(itemId);
        }
        if (item) {
            // Found after the old entry is gone and before unchecked is raised, because the border
            // must fit ranks as they are now. Take ranks 0, 2 unchecked and 1 checked: checking
            // item 0 leaves 2 and 1 with the border at 1, the new place is 1, and the result is 2,
            // then 0, 1.
            const int to = insertionPoint(item->checked, rank);
            unchecked += item->checked ? 0 : 1;
            rankOf.insert(itemId, rank);
            ranks.insert(ranks.begin() + to, rank);
            ordered.insert(ordered.begin() + to, std::move(*item));
            nextRank = std::max(nextRank, rank + 1);
        }
    }
    stamped = stamp;
    // The version rises before record, which stores the new number. This happens even if the item
    // was not listed before and is not listed now.
    ++current;
    record(itemId);
    return true;
}

// The pointer leads into ordered and holds only until the next rebuild or patch. With repeated ids
// the first match is returned.
const ListItem* ProjectedItems::find(const QString& itemId) const
{
    if (!patchable) {
        const auto it = std::find_if(ordered.begin(), ordered.end(), [&](const ListItem& i) { return i.id == itemId; });
        return it == ordered.end() ? nullptr : &*it;
    }
    const auto known = rankOf.constFind(itemId);
    if (known == rankOf.cend())
        return nullptr;
    const int at = indexOf(*known);
    return at < 0 ? nullptr : &ordered[size_t(at)];
}

std::optional<std::pair<bool, qint64>> ProjectedItems::placeOf(const QString& itemId) const
{
    const auto known = rankOf.constFind(itemId);
    if (known == rankOf.cend())
        return std::nullopt;
    const int at = indexOf(*known);
    if (at < 0)
        return std::nullopt;
    // False sorts before true, so comparing these pairs follows the list order: (false, 7) comes
    // before (true, 2).
    return std::pair(at >= unchecked, *known);
}

bool ProjectedItems::isBefore(const QString& a, const QString& b) const
{
    const auto first = placeOf(a), second = placeOf(b);
    if (!first || !second)
        return first.has_value() && !second.has_value();
    return *first < *second;
}

std::optional<QSet<QString>> ProjectedItems::changedSince(quint64 version) const
{
    if (version >= current)
        return QSet<QString>();
    if (version < logFrom)
        return std::nullopt;
    QSet<QString> ids;
    // Versions in the log ascend, so the walk from the newest end can stop at the first one the
    // reader has seen. The set merges repeated changes to one item.
    for (auto it = log.rbegin(); it != log.rend() && it->first > version; ++it)
        ids.insert(it->second);
    return ids;
}

int ProjectedItems::indexOf(qint64 rank) const
{
    // Each part is sorted by rank.
    const auto search = [&](size_t from, size_t to) {
        const auto begin = ranks.begin() + qsizetype(from), end = ranks.begin() + qsizetype(to);
        const auto it = std::lower_bound(begin, end, rank);
        return it != end && *it == rank ? int(it - ranks.begin()) : -1;
    };
    const int inUnchecked = search(0, size_t(unchecked));
    return inUnchecked >= 0 ? inUnchecked : search(size_t(unchecked), ranks.size());
}

int ProjectedItems::insertionPoint(bool checked, qint64 rank) const
{
    const auto begin = ranks.begin() + (checked ? unchecked : 0);
    const auto end = checked ? ranks.end() : ranks.begin() + unchecked;
    return int(std::lower_bound(begin, end, rank) - ranks.begin());
}

void ProjectedItems::record(const QString& itemId)
{
    log.emplace_back(current, itemId);
    if (log.size() > logLimit) {
        const auto keep = log.begin() + qsizetype(logLimit / 2);
        // A reader at exactly the last dropped version still has all later changes in the log.
        // After a rebuild at version 1, patch 1026 makes 1025 entries; 512 go, logFrom becomes 513
        // and the oldest entry left is 514.
        logFrom = (keep - 1)->first;
        log.erase(log.begin(), keep);
    }
}
