#pragma once

#include "server/change_waiters.h"
#include "server/database.h"
#include "server/service_config.h"

#include <atomic>

namespace pantrix::server {

/// What every request handler shares: the settings and the database.
struct ServiceState {
    explicit ServiceState(ServiceConfig settings)
        : config(std::move(settings)), database(config.databasePath) {}

    ServiceConfig config;
    Database database;
    /// Live-updates requests waiting for a change.
    ChangeWaiters waiters{std::make_shared<SteadyServiceClock>()};
    /// When old removals and expired tokens are next cleared away.
    std::atomic<Micros> nextPrune{0};
};

/// Clears away old removals and expired tokens, at most once an hour.
void pruneWhenDue(ServiceState& state);

} // namespace pantrix::server
