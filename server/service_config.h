#pragma once

#include "server/passwords.h"
#include "server/service_clock.h"

#include <cstddef>
#include <memory>
#include <string>

namespace pantrix::server {

/// Everything a running service is built from. The defaults are the
/// production values; tests lower the password hashing cost and inject a clock.
struct ServiceConfig {
    std::string databasePath = "pantrix.db";
    std::shared_ptr<const ServiceClock> clock = std::make_shared<SystemServiceClock>();
    PasswordHashing passwordHashing = PasswordHashing::interactive();

    /// A token lives this long after it was issued or last renewed; it is
    /// renewed on use once a thirtieth of its life has passed.
    Micros tokenLifetime = Micros(30) * 24 * 3600 * 1'000'000;
    /// Removals older than this are forgotten; a sync from before them is full.
    Micros removalRetention = Micros(90) * 24 * 3600 * 1'000'000;

    /// A live-updates request is answered "nothing changed" after this long.
    Micros waitTimeout = Micros(25) * 1'000'000;
    /// Off: the live-updates endpoint is missing, as on a service before it.
    bool liveUpdates = true;

    std::size_t maxBodyBytes = 256 * 1024;
    int maxStoresPerList = 100;
    int maxOwnedLists = 100;
    int maxMembersPerList = 10;

    /// TLS: both paths, or neither for plain HTTP.
    std::string certificatePath;
    std::string privateKeyPath;
};

} // namespace pantrix::server
