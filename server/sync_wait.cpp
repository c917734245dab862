/*
 * Starts a wait for changes and shapes its answer as JSON. The waiters and the database check race
 * to answer, and whichever takes the registration out first does so.
 */
#include "server/sync_wait.h"

#include "server/scope.h"
#include "server/service_state.h"
#include "server/sync.h"

namespace pantrix::server {

ChangeWaiters::Id startWait(ServiceState& state, std::int64_t account, std::int64_t since,
                            ChangeWaiters::Callback answer) {
    auto& waiters = state.waiters;
    const auto id = waiters.add(account, since, waiters.now() + state.config.waitTimeout, answer);
    ChangeCheck check;
    try {
        Transaction tx(state.database, Transaction::Mode::read);
        Scope scope{tx, state.config, state.config.clock->now(), account};
        check = checkChanges(scope, since);
    } catch (...) {
        // The caller reports the exception itself, so the registration must not stay behind and
        // answer a second time.
        waiters.remove(id);
        throw;
    }
    // A write that committed in between may have answered it already.
    if (check.changed && waiters.remove(id)) answer(WaitAnswer{true, check.version});
    // The id is returned even if the wait has already been answered.
    return id;
}

OrderedJson waitAnswerJson(const WaitAnswer& answer) {
    OrderedJson body;
    body["changed"] = answer.changed;
    body["version"] = answer.version;
    return body;
}

} // namespace pantrix::server
