#include "server/http_handler.h"
#include "server/routes.h"
#include "server/sync.h"


namespace pantrix::server {

void addSyncRoutes(Router& router) {
    router.get(std::string(apiPrefix) + "/sync", [](Call& call) {
        std::optional<std::int64_t> since;
        if (call.request.has_param("version")) since = call.versionParameter();
        return Reply::ok(fetchChanges(call.scope, since));
    });
}

} // namespace pantrix::server
