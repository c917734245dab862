/*
 * Connects the HTTP calls on lists to the functions that fetch, create, rename and delete them,
 * passing on the id from the path, a name held to its limit and the version the caller expects.
 */
#include "server/http_handler.h"
#include "server/lists.h"
#include "server/routes.h"

namespace pantrix::server {

void addListRoutes(Router& router) {
    const std::string lists = std::string(apiPrefix) + "/lists";
    const std::string list = lists + "/(\\d+)";
    router.get(lists, [](Call& call) { return Reply::ok(fetchLists(call.scope)); });
    router.post(lists, [](Call& call) {
        const auto body = call.body();
        return Reply{201, createList(call.scope, body.requireName(listNameLimit))};
    });
    router.patch(list, [](Call& call) {
        const auto body = call.body();
        const auto name = body.requireName(listNameLimit);
        return Reply::ok(renameList(call.scope, call.pathId(1), name, body.requireVersion()));
    });
    router.del(list, [](Call& call) {
        // The expected version comes from the call's version parameter, not from a body as for a
        // rename.
        deleteList(call.scope, call.pathId(1), call.versionParameter());
        return Reply::noContent();
    });
}

} // namespace pantrix::server
