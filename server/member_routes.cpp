/*
 * Registers the HTTP routes that read, add and remove the people on a list. The first number
 * captured from the path is the list and the second, in the delete route, is the user. The
 * handlers leave access checks to the member functions they call.
 */
#include "server/http_handler.h"
#include "server/members.h"
#include "server/routes.h"

namespace pantrix::server {

void addMemberRoutes(Router& router) {
    const std::string members = std::string(apiPrefix) + "/lists/(\\d+)/members";
    router.get(members,
               [](Call& call) { return Reply::ok(fetchMembers(call.scope, call.pathId(1))); });
    router.post(members, [](Call& call) {
        const auto body = call.body();
        return Reply::added(shareList(call.scope, call.pathId(1), body.requireString("email")));
    });
    router.del(members + "/(\\d+)", [](Call& call) {
        revokeMember(call.scope, call.pathId(1), call.pathId(2));
        return Reply::noContent();
    });
}

} // namespace pantrix::server
