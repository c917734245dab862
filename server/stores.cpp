/*
 * Reads and changes the stores of a list. Each public function first checks the caller's access to
 * the list, then works on rows found by list and store id together. Changes stamp rows with the
 * transaction's counter value, which the sync compares with the value a client last saw; deletions
 * leave removal records for the same purpose. Renames and deletes also compare versions first, so
 * an edit based on an outdated copy is refused.
 */
#include "server/stores.h"

#include "server/access.h"
#include "server/add_keys.h"
#include "server/api_error.h"
#include "server/changes.h"
#include "server/scope.h"
#include "server/service_config.h"

#include <optional>
#include <vector>

namespace pantrix::server {

namespace {

// Matching the list id as well keeps a store of another list out of reach: the access check covers
// `listId` only.
std::optional<OrderedJson> findStore(Scope& scope, std::int64_t listId, std::int64_t storeId) {
    Statement select(scope.db(), std::string("SELECT ") + storeColumns +
                                     " FROM stores s WHERE s.id = ?1 AND s.list_id = ?2");
    select.bind(1, storeId).bind(2, listId);
    if (!select.step()) return std::nullopt;
    return storeJson(select);
}

OrderedJson requireStore(Scope& scope, std::int64_t listId, std::int64_t storeId) {
    auto store = findStore(scope, listId, storeId);
    if (!store) throw notFound("store_not_found", "This store no longer exists.");
    return *store;
}

} // namespace

OrderedJson fetchStores(Scope& scope, std::int64_t listId) {
    requireAccess(scope, listId);
    Statement select(scope.db(), std::string("SELECT ") + storeColumns +
                                     " FROM stores s WHERE s.list_id = ?1 ORDER BY s.id");
    select.bind(1, listId);
    auto stores = OrderedJson::array();
    while (select.step()) stores.push_back(storeJson(select));
    return stores;
}

AddResult addStore(Scope& scope, std::int64_t listId, const std::string& name,
                   const std::string& clientId) {
    requireAccess(scope, listId);
    // A repeated add with the same client id returns the store made the first time, with false for
    // "newly added". This comes before the limit check, so a retry still succeeds on a list that
    // has since become full.
    if (const auto existing = recordForClientId(scope, listId, "store", clientId)) {
        if (auto store = findStore(scope, listId, *existing)) return {*store, false};
        // The id is known but its store is gone; adding it again would undo the removal.
        throw ApiError(409, "already_removed",
                       "This store was added and then removed on another device.");
    }
    Statement count(scope.db(), "SELECT COUNT(*) FROM stores WHERE list_id = ?1");
    count.bind(1, listId).step();
    // The count excludes the new store: with a maximum of 3, a count of 2 lets the third in and a
    // count of 3 is refused.
    if (count.integer(0) >= scope.config.maxStoresPerList)
        throw ApiError(409, "store_count_limit",
                       "A list can have at most " + std::to_string(scope.config.maxStoresPerList) +
                           " stores.");
    Statement insert(scope.db(),
                     "INSERT INTO stores (list_id, name, version, seq) VALUES (?1, ?2, 1, ?3) "
                     "RETURNING id");
    const auto storeId = insert.bind(1, listId).bind(2, name).bind(3, scope.seq()).insertedId();
    // Recorded with the new id so that the lookup above recognizes a retry.
    rememberClientId(scope, listId, "store", clientId, storeId);
    return {requireStore(scope, listId, storeId), true};
}

OrderedJson renameStore(Scope& scope, std::int64_t listId, std::int64_t storeId,
                        const std::string& name, std::int64_t version) {
    requireAccess(scope, listId);
    const auto store = requireStore(scope, listId, storeId);
    // If the client read version 4 and another device has made it 5, the rename stops here. A
    // successful rename moves the version one further.
    requireVersion(store["version"].get<std::int64_t>(), version,
                   "This store was changed on another device.");
    Statement update(scope.db(),
                     "UPDATE stores SET name = ?1, version = version + 1, seq = ?2 WHERE id = ?3");
    update.bind(1, name).bind(2, scope.seq()).bind(3, storeId).run();
    // Read again so that the answer carries the new version.
    return requireStore(scope, listId, storeId);
}

void deleteStore(Scope& scope, std::int64_t listId, std::int64_t storeId, std::int64_t version) {
    requireAccess(scope, listId);
    const auto store = requireStore(scope, listId, storeId);
    requireVersion(store["version"].get<std::int64_t>(), version,
                   "This store was changed on another device, so it was not deleted.");
    const auto seq = scope.seq();
    // Items are detached before the rows they point to are deleted. Their new version and counter
    // value make the sync send them again.
    Statement release(scope.db(),
                      "UPDATE items SET store_id = NULL, section_id = NULL, version = version + 1, "
                      "seq = ?1, updated_at = ?2 WHERE store_id = ?3");
    release.bind(1, seq).bind(2, scope.now).bind(3, storeId).run();
    // The ids are collected before the delete below, after which they could no longer be read.
    std::vector<std::int64_t> sections;
    {
        Statement select(scope.db(), "SELECT id FROM sections WHERE store_id = ?1");
        select.bind(1, storeId);
        while (select.step()) sections.push_back(select.integer(0));
    }
    // Each section gets its own removal record, since the sync reports removals by kind and id.
    for (const auto sectionId : sections) recordRemoval(scope, "section", sectionId, listId);
    Statement dropSections(scope.db(), "DELETE FROM sections WHERE store_id = ?1");
    dropSections.bind(1, storeId).run();
    Statement dropStore(scope.db(), "DELETE FROM stores WHERE id = ?1");
    dropStore.bind(1, storeId).run();
    recordRemoval(scope, "store", storeId, listId);
}

} // namespace pantrix::server
