#include "server/http_handler.h"
#include "server/routes.h"
#include "server/scope.h"
#include "server/service_state.h"
#include "server/sync.h"
#include "server/sync_wait.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace pantrix::server {

namespace {

/// Live updates on a blocking HTTP layer: the request's thread waits for
/// its answer, and answers it "nothing changed" itself at the deadline.
Reply waitOnThisThread(ServiceState& state, std::int64_t account, std::int64_t since) {
    struct Slot {
        std::mutex mutex;
        std::condition_variable ready;
        std::optional<WaitAnswer> answer;
    };
    auto slot = std::make_shared<Slot>();
    const auto id = startWait(state, account, since, [slot](WaitAnswer answer) {
        std::lock_guard lock(slot->mutex);
        slot->answer = answer;
        slot->ready.notify_all();
    });
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::microseconds(state.config.waitTimeout);
    const auto answered = [&] { return slot->answer.has_value(); };
    std::unique_lock lock(slot->mutex);
    if (!slot->ready.wait_until(lock, until, answered)) {
        lock.unlock();
        state.waiters.expire();  // answers this request, and any other one due
        const bool unanswered = state.waiters.remove(id);
        lock.lock();
        if (unanswered) slot->answer = WaitAnswer{false, since};
        slot->ready.wait(lock, answered);
    }
    return Reply::ok(waitAnswerJson(*slot->answer));
}

} // namespace

void addSyncRoutes(Router& router) {
    router.get(std::string(apiPrefix) + "/sync", [](Call& call) {
        std::optional<std::int64_t> since;
        if (call.request.has_param("version")) since = call.versionParameter();
        return Reply::ok(fetchChanges(call.scope, since));
    });
    if (!router.state.config.liveUpdates) return;
    router.get(std::string(apiPrefix) + "/sync/wait", [&state = router.state](Call& call) {
        const auto since = call.versionParameter();
        const auto account = call.scope.userId;
        return Reply::later([&state, account, since] { return waitOnThisThread(state, account, since); });
    });
}

} // namespace pantrix::server
