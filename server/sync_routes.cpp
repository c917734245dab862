#include "server/api_error.h"
#include "server/http_handler.h"
#include "server/routes.h"
#include "server/scope.h"
#include "server/service_state.h"
#include "server/sync.h"
#include "server/sync_wait.h"

#include <chrono>
#include <optional>

namespace pantrix::server {

void addSyncRoutes(Router& router) {
    router.get(std::string(apiPrefix) + "/sync", [](Call& call) {
        std::optional<std::int64_t> since;
        if (call.request.has_param("version")) since = call.versionParameter();
        return Reply::ok(fetchChanges(call.scope, since));
    });
    if (!router.state.config.liveUpdates) return;
    // Live updates: the request is answered by the write that concerns its
    // account, or "nothing changed" at its deadline. It holds no thread while
    // it waits. It registers only once its own read transaction has ended,
    // because the registration checks what is stored in a fresh one.
    router.getAsync(std::string(apiPrefix) + "/sync/wait", [&router](Call& call, Done done) {
        const auto since = call.versionParameter();
        const auto account = call.scope.userId;
        auto& state = router.state;
        router.after(std::chrono::milliseconds(0), [&router, &state, account, since, done] {
            try {
                startWait(state, account, since,
                          [done](WaitAnswer answer) { done(Reply::ok(waitAnswerJson(answer))); });
            } catch (...) {
                // Answered as any handler's failure is: 4xx, 503 or 500.
                done(replyOrError([]() -> Reply { throw; }));
                return;
            }
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::microseconds(state.config.waitTimeout));
            router.after(wait + std::chrono::milliseconds(1), [&state] { state.waiters.expire(); });
        });
    });
}

} // namespace pantrix::server
