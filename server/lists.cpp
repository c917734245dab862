/*
 * Reads and changes lists together with the memberships that decide who sees them. Reads join the
 * two tables, so callers get only the lists they belong to. Renaming and deleting ask for the
 * owner first and a matching version second, before anything is written. Creating and renaming
 * answer with the list read back through listRecord, while deleting leaves a removal record for
 * each member.
 */
#include "server/lists.h"

#include "server/access.h"
#include "server/api_error.h"
#include "server/changes.h"
#include "server/scope.h"
#include "server/service_config.h"

namespace pantrix::server {

namespace {

// Looks at the list alone, not at the caller's membership, so requireOwner has to come first, as
// it does in both callers.
std::int64_t storedVersion(Scope& scope, std::int64_t listId) {
    Statement find(scope.db(), "SELECT version FROM lists WHERE id = ?1");
    find.bind(1, listId);
    if (!find.step()) throw notFound("list_not_found", "This list no longer exists.");
    return find.integer(0);
}

} // namespace

OrderedJson fetchLists(Scope& scope) {
    Statement select(scope.db(), std::string("SELECT ") + listColumns +
                                     " FROM lists l JOIN memberships m ON m.list_id = l.id"
                                     " WHERE m.user_id = ?1 ORDER BY l.id");
    select.bind(1, scope.userId);
    auto lists = OrderedJson::array();
    while (select.step()) lists.push_back(listJson(select));
    return lists;
}

OrderedJson listRecord(Scope& scope, std::int64_t listId) {
    Statement select(scope.db(), std::string("SELECT ") + listColumns +
                                     " FROM lists l JOIN memberships m ON m.list_id = l.id"
                                     " WHERE l.id = ?1 AND m.user_id = ?2");
    select.bind(1, listId).bind(2, scope.userId);
    // A list that exists but does not have the caller as a member ends here too, with the same
    // answer as a deleted one.
    if (!select.step()) throw notFound("list_not_found", "This list no longer exists.");
    return listJson(select);
}

OrderedJson createList(Scope& scope, const std::string& name) {
    Statement owned(scope.db(), "SELECT COUNT(*) FROM lists WHERE owner_id = ?1");
    owned.bind(1, scope.userId).step();
    // Only lists the caller owns count, not those they merely joined. With a maximum of 20, the
    // twentieth can be created and the twenty-first is refused.
    if (owned.integer(0) >= scope.config.maxOwnedLists)
        throw ApiError(409, "list_count_limit",
                       "You can have at most " + std::to_string(scope.config.maxOwnedLists) +
                           " lists. Delete one to make room.");
    // Taken once, so that the list and its owner's membership carry the same number.
    const auto seq = scope.seq();
    Statement insert(scope.db(),
                     "INSERT INTO lists (name, owner_id, version, seq) VALUES (?1, ?2, 1, ?3) "
                     "RETURNING id");
    const auto listId = insert.bind(1, name).bind(2, scope.userId).bind(3, seq).insertedId();
    // Being named in owner_id does not make the list visible. Without this row the joins would
    // skip it, and the listRecord call at the end would throw.
    Statement member(scope.db(), "INSERT INTO memberships (list_id, user_id, role, since) "
                                 "VALUES (?1, ?2, ?3, ?4)");
    member.bind(1, listId).bind(2, scope.userId).bind(3, std::string_view(ownerRole)).bind(4, seq);
    member.run();
    return listRecord(scope, listId);
}

OrderedJson renameList(Scope& scope, std::int64_t listId, const std::string& name,
                       std::int64_t version) {
    requireOwner(scope, listId, "Only the owner can rename this list.");
    requireVersion(storedVersion(scope, listId), version,
                   "This list was changed on another device.");
    Statement update(scope.db(),
                     "UPDATE lists SET name = ?1, version = version + 1, seq = ?2 WHERE id = ?3");
    // The version goes up with the name, so a second rename based on the old version is refused.
    update.bind(1, name).bind(2, scope.seq()).bind(3, listId).run();
    return listRecord(scope, listId);
}

void deleteList(Scope& scope, std::int64_t listId, std::int64_t version) {
    requireOwner(scope, listId, "Only the owner can delete this list.");
    requireVersion(storedVersion(scope, listId), version,
                   "This list was changed on another device, so it was not deleted.");
    std::vector<std::int64_t> members;
    {
        // The members are gathered before anything is deleted, and the block ends the read before
        // the writes below begin.
        Statement select(scope.db(), "SELECT user_id FROM memberships WHERE list_id = ?1");
        select.bind(1, listId);
        while (select.step()) members.push_back(select.integer(0));
    }
    // Each member gets a record under their own user id, so a list with three members leaves
    // three. They must survive the deletes below, which is why the one on removals takes only rows
    // without a user.
    for (const auto userId : members) recordRemoval(scope, "list", listId, listId, userId);
    // Items go first because they hold store and section ids, then sections because they hold
    // store ids. The list comes last, since the other rows refer to it.
    for (const char* sql : {"DELETE FROM items WHERE list_id = ?1",
                            "DELETE FROM sections WHERE list_id = ?1",
                            "DELETE FROM stores WHERE list_id = ?1",
                            "DELETE FROM removals WHERE list_id = ?1 AND user_id IS NULL",
                            "DELETE FROM lists WHERE id = ?1"}) {
        Statement drop(scope.db(), sql);
        drop.bind(1, listId).run();
    }
}

} // namespace pantrix::server
