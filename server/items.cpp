/*
 * Reads and changes the items of a list with SQL on the caller's scope. The public functions check
 * access to the list first; those that touch an existing item then load it and compare its
 * version, so an edit based on old data is refused. Inserts and updates stamp the row with a
 * number from scope.seq(), while an item that leaves a list gets a removal record there. Refusals
 * leave as exceptions, and the functions that return an item read it back after writing.
 */
#include "server/items.h"

#include "server/access.h"
#include "server/add_keys.h"
#include "server/api_error.h"
#include "server/changes.h"
#include "server/scope.h"
#include "server/service_config.h"
#include "server/validation.h"

namespace pantrix::server {

namespace {

constexpr const char* itemGone = "This item no longer exists.";

// The list is part of the match, so an item asked for through another list's path is not found
// even when its id exists. Callers check access to the list, and this ties the item to it.
std::optional<OrderedJson> findItem(Scope& scope, std::int64_t listId, std::int64_t itemId) {
    Statement select(scope.db(), std::string("SELECT ") + itemColumns +
                                     " FROM items i WHERE i.id = ?1 AND i.list_id = ?2");
    select.bind(1, itemId).bind(2, listId);
    if (!select.step()) return std::nullopt;
    return itemJson(select);
}

OrderedJson requireItem(Scope& scope, std::int64_t listId, std::int64_t itemId) {
    auto item = findItem(scope, listId, itemId);
    if (!item) throw notFound("item_not_found", itemGone);
    return *item;
}

// Ids that passed the checks, ready to be written. A section is set only together with its store;
// with both empty the item is filed nowhere.
struct Placement {
    std::optional<std::int64_t> storeId;
    std::optional<std::int64_t> sectionId;
};

// The store and section must be records of the item's list, and the
// section must belong to the store.
Placement resolvePlacement(Scope& scope, std::int64_t listId, const ItemPatch& patch) {
    Placement placement;
    // This also guarantees that placement.storeId is filled when the section check below
    // dereferences it.
    if (patch.sectionId && !patch.storeId)
        throw badRequest("An item can only be in a section together with its store.");
    if (patch.storeId) {
        const auto id = parseId(*patch.storeId);
        Statement store(scope.db(), "SELECT 1 FROM stores WHERE id = ?1 AND list_id = ?2");
        // The 0 only gives the statement something to bind: when the id does not parse, the !id
        // test throws before the query is stepped.
        store.bind(1, id.value_or(0)).bind(2, listId);
        if (!id || !store.step()) throw notFound("store_not_found", "This store no longer exists.");
        placement.storeId = id;
    }
    if (patch.sectionId) {
        const auto id = parseId(*patch.sectionId);
        Statement section(scope.db(), "SELECT store_id FROM sections WHERE id = ?1 AND list_id = ?2");
        section.bind(1, id.value_or(0)).bind(2, listId);
        if (!id || !section.step())
            throw notFound("section_not_found", "This section no longer exists.");
        // Both records can be on the right list and still not match: section 9 of store 4, sent
        // along with store 5, is refused here.
        if (section.integer(0) != *placement.storeId)
            throw badRequest("The section belongs to another store.");
        placement.sectionId = id;
    }
    return placement;
}

// An item that becomes unchecked on the list must leave room under the limit.
void requireRoomForUnchecked(Scope& scope, std::int64_t listId) {
    // Call this before the write, because the item about to be added or unchecked must not be in
    // the count yet. With a limit of 100, a count of 99 lets one more in and a count of 100 is
    // refused.
    Statement count(scope.db(), "SELECT COUNT(*) FROM items WHERE list_id = ?1 AND checked = 0");
    count.bind(1, listId).step();
    const auto limit = scope.config.maxUncheckedItemsPerList;
    if (count.integer(0) >= limit)
        throw ApiError(409, "item_count_limit",
                       "A list can have at most " + std::to_string(limit) +
                           " items still to buy. Check some off or remove them first.");
}

} // namespace

OrderedJson fetchItems(Scope& scope, std::int64_t listId) {
    requireAccess(scope, listId);
    Statement select(scope.db(), std::string("SELECT ") + itemColumns +
                                     " FROM items i WHERE i.list_id = ?1 ORDER BY i.id");
    select.bind(1, listId);
    auto items = OrderedJson::array();
    while (select.step()) items.push_back(itemJson(select));
    return items;
}

AddResult addItem(Scope& scope, std::int64_t listId, const std::string& name,
                  const std::string& clientId) {
    requireAccess(scope, listId);
    // A client id already on record means the same add has come again, for example after its
    // answer was lost. The item is returned with false and nothing is inserted. This stands before
    // the limit check so that a repeat still succeeds on a list that has filled up since.
    if (const auto existing = recordForClientId(scope, listId, "item", clientId)) {
        // The lookup misses when the item was deleted or now sits on another list. The repeat then
        // fails instead of bringing the item back.
        if (auto item = findItem(scope, listId, *existing)) return {*item, false};
        throw ApiError(409, "already_removed",
                       "This item was added and then removed or moved on another device.");
    }
    requireRoomForUnchecked(scope, listId);
    Statement insert(scope.db(),
                     "INSERT INTO items (list_id, name, checked, updated_at, version, seq) "
                     "VALUES (?1, ?2, 0, ?3, 1, ?4) RETURNING id");
    const auto itemId =
        insert.bind(1, listId).bind(2, name).bind(3, scope.now).bind(4, scope.seq()).insertedId();
    // Ties the client id to the new row, which is what the lookup at the top finds when the add is
    // repeated.
    rememberClientId(scope, listId, "item", clientId, itemId);
    return {requireItem(scope, listId, itemId), true};
}

OrderedJson updateItem(Scope& scope, std::int64_t listId, std::int64_t itemId, const ItemPatch& patch) {
    requireAccess(scope, listId);
    const auto item = requireItem(scope, listId, itemId);
    // The comparison comes before the first UPDATE: a patch made from version 3 is refused once
    // the row is at version 4.
    requireVersion(item["version"].get<std::int64_t>(), patch.version,
                   "This item was changed on another device.");
    if (patch.name) {
        Statement set(scope.db(), "UPDATE items SET name = ?1 WHERE id = ?2");
        set.bind(1, *patch.name).bind(2, itemId).run();
    }
    if (patch.notes) {
        Statement set(scope.db(), "UPDATE items SET notes = ?1 WHERE id = ?2");
        set.bind(1, normalizedNotes(*patch.notes)).bind(2, itemId).run();
    }
    // Only a change from checked to unchecked needs room. An unchecked item is already in the
    // count, so sending false for it again must not fail on a full list.
    if (patch.checked && !*patch.checked && item["checked"].get<bool>())
        requireRoomForUnchecked(scope, listId);
    // The CASE reads the row as it was before this UPDATE, so its test of checked sees the old
    // state even though the same statement sets that column. An item checked at time 100 and again
    // at 250 keeps 100; unchecking clears the time, and the next check sets a new one.
    if (patch.checked) {
        // Checking an item that is already checked keeps its first time.
        Statement set(scope.db(),
                      "UPDATE items SET checked = ?1, checked_at = CASE WHEN ?1 = 0 THEN NULL "
                      "WHEN checked = 1 AND checked_at IS NOT NULL THEN checked_at ELSE ?2 END "
                      "WHERE id = ?3");
        set.bind(1, std::int64_t(*patch.checked ? 1 : 0)).bind(2, scope.now).bind(3, itemId).run();
    }
    if (patch.placement) {
        // Both columns are replaced together, so an item filed under a new store cannot keep a
        // section of the old one.
        const auto placement = resolvePlacement(scope, listId, patch);
        Statement set(scope.db(), "UPDATE items SET store_id = ?1, section_id = ?2 WHERE id = ?3");
        set.bind(1, placement.storeId).bind(2, placement.sectionId).bind(3, itemId).run();
    }
    // Runs once per patch, however many fields it held: three changed fields take version 4 to 5,
    // not to 7. A patch without fields raises the version too.
    Statement bump(scope.db(), "UPDATE items SET version = version + 1, seq = ?1, updated_at = ?2 "
                               "WHERE id = ?3");
    bump.bind(1, scope.seq()).bind(2, scope.now).bind(3, itemId).run();
    return requireItem(scope, listId, itemId);
}

void deleteItem(Scope& scope, std::int64_t listId, std::int64_t itemId, std::int64_t version) {
    requireAccess(scope, listId);
    const auto item = requireItem(scope, listId, itemId);
    requireVersion(item["version"].get<std::int64_t>(), version,
                   "This item was changed on another device.");
    Statement drop(scope.db(), "DELETE FROM items WHERE id = ?1");
    drop.bind(1, itemId).run();
    recordRemoval(scope, "item", itemId, listId);
}

OrderedJson moveItem(Scope& scope, std::int64_t listId, std::int64_t itemId,
                     const std::string& targetListId, std::int64_t version) {
    requireAccess(scope, listId);
    const auto item = requireItem(scope, listId, itemId);
    const auto target = parseId(targetListId);
    if (!target) throw notFound("list_not_found", "The list to move to no longer exists.");
    if (*target == listId) throw badRequest("The item is already on that list.");
    // A target the caller may not use gets the same answer as an id that does not parse, so the
    // reply does not reveal whether such a list exists.
    try {
        requireAccess(scope, *target);
    } catch (const ApiError&) {
        throw notFound("list_not_found", "The list to move to no longer exists.");
    }
    requireVersion(item["version"].get<std::int64_t>(), version,
                   "This item was changed on another device, so it was not moved.");
    // The row changes lists in place, so the item keeps its id, name, notes and checked state.
    Statement move(scope.db(),
                   "UPDATE items SET list_id = ?1, store_id = NULL, section_id = NULL, "
                   "version = version + 1, seq = ?2, updated_at = ?3 WHERE id = ?4");
    move.bind(1, *target).bind(2, scope.seq()).bind(3, scope.now).bind(4, itemId).run();
    // For the first list the move is a removal. The target must not keep one from an earlier stay:
    // when item 12 goes from list 1 to list 2 and back, the return records a removal on list 2 and
    // forgets the one on list 1.
    recordRemoval(scope, "item", itemId, listId);
    forgetRemovals(scope, "item", itemId, *target);
    // The row now carries the target's id, so a lookup under the first list would throw.
    return requireItem(scope, *target, itemId);
}

} // namespace pantrix::server
