/*
 * Reads and changes who has access to a list, kept as memberships rows joined to users. Each
 * public function checks the caller's rights before anything else: reading needs access, while
 * adding and removing need the owner. The two changes also keep the removal records in step, as
 * revokeMember records a removal and shareList clears it again.
 */
#include "server/members.h"

#include "server/access.h"
#include "server/accounts.h"
#include "server/api_error.h"
#include "server/changes.h"
#include "server/scope.h"
#include "server/service_config.h"

#include <optional>

namespace pantrix::server {

namespace {

constexpr const char* ownerOnly = "Only the owner can change who has access.";

// Gives nullopt when the user has no membership in this list, which shareList and revokeMember use
// as their existence test.
std::optional<OrderedJson> findMember(Scope& scope, std::int64_t listId, std::int64_t userId) {
    Statement select(scope.db(), std::string("SELECT ") + memberColumns +
                                     " FROM memberships m JOIN users u ON u.id = m.user_id"
                                     " WHERE m.list_id = ?1 AND m.user_id = ?2");
    select.bind(1, listId).bind(2, userId);
    if (!select.step()) return std::nullopt;
    return memberJson(select);
}

} // namespace

OrderedJson fetchMembers(Scope& scope, std::int64_t listId) {
    requireAccess(scope, listId);
    // The role comparison is false for the owner, and false sorts before true, so the owner comes
    // first. The user id settles ties in since, which keeps the order stable.
    Statement select(scope.db(), std::string("SELECT ") + memberColumns +
                                     " FROM memberships m JOIN users u ON u.id = m.user_id"
                                     " WHERE m.list_id = ?1"
                                     " ORDER BY m.role <> 'owner', m.since, u.id");
    select.bind(1, listId);
    auto members = OrderedJson::array();
    while (select.step()) members.push_back(memberJson(select));
    return members;
}

AddResult shareList(Scope& scope, std::int64_t listId, const std::string& rawEmail) {
    requireOwner(scope, listId, ownerOnly);
    const auto email = normalizedEmail(rawEmail);
    const auto userId = findOrInviteAccount(scope, email);
    // Returning before the limit check lets a repeated share succeed even on a full list; false
    // says that nothing was added.
    if (auto member = findMember(scope, listId, userId)) return {*member, false};
    Statement count(scope.db(), "SELECT COUNT(*) FROM memberships WHERE list_id = ?1 AND role <> ?2");
    count.bind(1, listId).bind(2, std::string_view(ownerRole)).step();
    // The owner is not counted: with a limit of 10, a list may have ten people besides the owner,
    // and the next one gets the 409.
    if (count.integer(0) >= scope.config.maxMembersPerList)
        throw ApiError(409, "member_limit",
                       "A list can be shared with at most " +
                           std::to_string(scope.config.maxMembersPerList) + " people.");
    Statement insert(scope.db(), "INSERT INTO memberships (list_id, user_id, role, since) "
                                 "VALUES (?1, ?2, ?3, ?4)");
    insert.bind(1, listId).bind(2, userId).bind(3, std::string_view(memberRole));
    insert.bind(4, scope.seq()).run();
    forgetRemovals(scope, "list", listId, listId, userId);
    // The row was just inserted, so the lookup is dereferenced without a test. Reading it back
    // gives the reply the same form as in fetchMembers.
    return {*findMember(scope, listId, userId), true};
}

void revokeMember(Scope& scope, std::int64_t listId, std::int64_t userId) {
    requireOwner(scope, listId, ownerOnly);
    const auto member = findMember(scope, listId, userId);
    if (!member)
        throw notFound("member_not_found", "This person does not have access to the list.");
    // This relies on memberJson writing the role under the key "role".
    if ((*member)["role"] == ownerRole)
        throw ApiError(409, "owner_not_removable", "The owner cannot be removed from the list.");
    Statement drop(scope.db(), "DELETE FROM memberships WHERE list_id = ?1 AND user_id = ?2");
    drop.bind(1, listId).bind(2, userId).run();
    recordRemoval(scope, "list", listId, listId, userId);
}

} // namespace pantrix::server
