/*
 * Maps the HTTP routes for a list's stores and sections to the functions that do the work. Each
 * handler takes its ids from the path, reads and checks the body fields, and only then calls the
 * function, so a malformed request fails before that function touches any record. Adds carry a
 * client id, while renames and deletes carry the version the client last saw.
 */
#include "server/add_keys.h"
#include "server/http_handler.h"
#include "server/routes.h"
#include "server/sections.h"
#include "server/stores.h"

namespace pantrix::server {

void addStoreAndSectionRoutes(Router& router) {
    // Path groups count from 1: the list id is group 1 and, in the longer pattern below, the store
    // id is group 2.
    const std::string stores = std::string(apiPrefix) + "/lists/(\\d+)/stores";
    const std::string store = stores + "/(\\d+)";
    router.get(stores, [](Call& call) { return Reply::ok(fetchStores(call.scope, call.pathId(1))); });
    router.post(stores, [](Call& call) {
        const auto body = call.body();
        const auto name = body.requireName(storeNameLimit);
        const auto clientId = body.requireString("clientId");
        checkClientId(clientId);
        return Reply::added(addStore(call.scope, call.pathId(1), name, clientId));
    });
    router.patch(store, [](Call& call) {
        const auto body = call.body();
        const auto name = body.requireName(storeNameLimit);
        return Reply::ok(
            renameStore(call.scope, call.pathId(1), call.pathId(2), name, body.requireVersion()));
    });
    router.del(store, [](Call& call) {
        // The version comes from a request parameter here, not from the body as in the rename.
        deleteStore(call.scope, call.pathId(1), call.pathId(2), call.versionParameter());
        return Reply::noContent();
    });

    const std::string sections = std::string(apiPrefix) + "/lists/(\\d+)/sections";
    const std::string section = sections + "/(\\d+)";
    router.get(sections,
               [](Call& call) { return Reply::ok(fetchSections(call.scope, call.pathId(1))); });
    router.post(sections, [](Call& call) {
        const auto body = call.body();
        // The store is named in the body because the path holds only the list; its id stays a
        // string until addSection.
        const auto storeId = body.requireString("storeId");
        const auto name = body.requireName(sectionNameLimit);
        const auto clientId = body.requireString("clientId");
        checkClientId(clientId);
        return Reply::added(addSection(call.scope, call.pathId(1), storeId, name, clientId));
    });
    router.patch(section, [](Call& call) {
        const auto body = call.body();
        const auto name = body.requireName(sectionNameLimit);
        return Reply::ok(
            renameSection(call.scope, call.pathId(1), call.pathId(2), name, body.requireVersion()));
    });
}

} // namespace pantrix::server
