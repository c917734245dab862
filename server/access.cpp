/*
 * Finds the caller's role on a list in the memberships table, and throws when the row or the
 * needed role is missing.
 */
#include "server/access.h"

#include "server/api_error.h"
#include "server/scope.h"

namespace pantrix::server {

std::string requireAccess(Scope& scope, std::int64_t listId) {
    Statement role(scope.db(), "SELECT role FROM memberships WHERE list_id = ?1 AND user_id = ?2");
    role.bind(1, listId).bind(2, scope.userId);
    if (!role.step()) throw notFound("list_not_found", "This list no longer exists.");
    return role.text(0);
}

void requireOwner(Scope& scope, std::int64_t listId, const char* refusal) {
    // requireAccess throws first for a non-member, so the 403 never reveals a list.
    if (requireAccess(scope, listId) != ownerRole) throw ApiError(403, "forbidden", refusal);
}

} // namespace pantrix::server
