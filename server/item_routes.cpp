/*
 * Connects the HTTP calls on a list's items to the functions that carry them out. Each route reads
 * the ids from the path and the input from the body or the version parameter, checks the form of
 * that input, and wraps the result in a reply. Access, versions and limits are left to the item
 * functions it calls.
 */
#include "server/add_keys.h"
#include "server/http_handler.h"
#include "server/items.h"
#include "server/routes.h"
#include "server/text.h"

namespace pantrix::server {

namespace {

ItemPatch readPatch(const BodyReader& body) {
    ItemPatch patch;
    if (body.has("name")) patch.name = body.requireName(itemNameLimit);
    patch.notes = body.optionalText("notes");
    // Blanks at either end do not count towards the limit, though the patch keeps the text as it
    // was sent.
    if (patch.notes) withinLimit(trimmed(*patch.notes), itemNotesLimit);
    patch.checked = body.optionalBool("checked");
    // Without this object updateItem leaves store and section alone. With it both are written, so
    // an id that comes back empty takes the item out.
    if (const auto placement = body.optionalObject("placement")) {
        patch.placement = true;
        patch.storeId = placement->nullableString("storeId");
        patch.sectionId = placement->nullableString("sectionId");
    }
    patch.version = body.requireVersion();
    return patch;
}

} // namespace

void addItemRoutes(Router& router) {
    // The groups are numbered from the left: "/lists/7/items/12" gives 7 for pathId(1) and 12 for
    // pathId(2).
    const std::string items = std::string(apiPrefix) + "/lists/(\\d+)/items";
    const std::string item = items + "/(\\d+)";
    router.get(items, [](Call& call) { return Reply::ok(fetchItems(call.scope, call.pathId(1))); });
    router.post(items, [](Call& call) {
        const auto body = call.body();
        const auto name = body.requireName(itemNameLimit);
        const auto clientId = body.requireString("clientId");
        checkClientId(clientId);
        return Reply::added(addItem(call.scope, call.pathId(1), name, clientId));
    });
    router.patch(item, [](Call& call) {
        const auto patch = readPatch(call.body());
        return Reply::ok(updateItem(call.scope, call.pathId(1), call.pathId(2), patch));
    });
    router.del(item, [](Call& call) {
        deleteItem(call.scope, call.pathId(1), call.pathId(2), call.versionParameter());
        return Reply::noContent();
    });
    router.post(item + "/move", [](Call& call) {
        const auto body = call.body();
        const auto target = body.requireString("targetListId");
        return Reply::ok(
            moveItem(call.scope, call.pathId(1), call.pathId(2), target, body.requireVersion()));
    });
}

} // namespace pantrix::server
