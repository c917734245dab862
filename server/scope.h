#pragma once

#include "server/database.h"
#include "server/service_clock.h"

#include <cstdint>

namespace pantrix::server {

struct ServiceConfig;

/// What an operation works in: the request's transaction, the settings,
/// the time the request began and the signed-in caller (0 when none).
struct Scope {
    Transaction& tx;
    const ServiceConfig& config;
    Micros now;
    std::int64_t userId = 0;

    Connection& db() { return tx.db(); }
    std::int64_t seq() { return tx.changeSeq(); }
};

} // namespace pantrix::server
