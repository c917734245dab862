#pragma once

#include "server/change_waiters.h"
#include "server/database.h"
#include "server/hashing_queue.h"
#include "server/login_throttle.h"
#include "server/service_config.h"

#include <atomic>

namespace pantrix::server {

/// What every request handler shares: the settings and the database.
struct ServiceState {
    explicit ServiceState(ServiceConfig settings)
        : config(std::move(settings)),
          storage(openDatabase({config.databasePath, config.databaseConnections})),
          database(*storage), hashing(config.hashingThreads, config.hashingQueuePerClient) {}

    /// Ends the work that runs beside the handlers (the hashing threads).
    void stopBackgroundWork() { hashing.stop(); }

    ServiceConfig config;
    std::unique_ptr<Database> storage;
    Database& database;
    /// Live-updates requests waiting for a change.
    ChangeWaiters waiters{std::make_shared<SteadyServiceClock>()};
    /// When old removals and expired tokens are next cleared away.
    std::atomic<Micros> nextPrune{0};
    LoginThrottle throttle;
    HashingQueue hashing;
};

/// Clears away old removals and expired tokens, at most once an hour.
void pruneWhenDue(ServiceState& state);

} // namespace pantrix::server
