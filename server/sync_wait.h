#pragma once

#include "server/change_waiters.h"
#include "server/records.h"

#include <cstdint>

namespace pantrix::server {

struct ServiceState;

/// Starts a live-updates request of `account` for changes after `since`.
/// It registers with the service's waiters first and only then checks what
/// is stored, so that no commit can fall between the two unseen. `answer`
/// runs once, possibly before this returns (something had changed already),
/// unless the registration is removed first; its deadline is the service's
/// wait timeout from now, in the waiters' clock.
ChangeWaiters::Id startWait(ServiceState& state, std::int64_t account, std::int64_t since,
                            ChangeWaiters::Callback answer);

/// Answers the waiting requests that a write committed with counter value
/// `seq` by `writer` concerns (the write may come from another instance).
void notifyWaiters(ServiceState& state, std::int64_t writer, std::int64_t seq);

/// {"changed": ..., "version": ...}
OrderedJson waitAnswerJson(const WaitAnswer& answer);

} // namespace pantrix::server
