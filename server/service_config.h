#pragma once

#include "server/passwords.h"
#include "server/service_clock.h"
#include "vantrel_core/service_limits.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace pantrix::server {

/// Everything a running service is built from. The defaults are the
/// production values; tests lower the password hashing cost and inject a clock.
struct ServiceConfig {
    /// An SQLite file, or a postgresql:// URI.
    std::string databasePath = "pantrix.db";
    /// The most database connections one instance holds (PostgreSQL).
    std::size_t databaseConnections = 10;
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

    /// A request body may hold this much once decoded (chunks, gzip).
    std::size_t maxBodyBytes = 256 * 1024;
    /// Reading a request's header (waiting on an idle connection included),
    /// then its body, may take this long before the connection is dropped.
    std::chrono::milliseconds headerTimeout = std::chrono::seconds(10);
    std::chrono::milliseconds bodyTimeout = std::chrono::seconds(30);
    /// Threads that read and write every connection.
    int ioThreads = 2;
    /// Threads that run the handlers (the database work).
    std::size_t handlerThreads = 8;
    /// Threads that hash passwords; each client address waits its turn.
    std::size_t hashingThreads = 2;
    /// Sign-ins one client address may have waiting for a hashing thread.
    std::size_t hashingQueuePerClient = 4;
    /// Answers longer than this go out gzipped when the client accepts it.
    std::size_t compressAbove = 1024;
    int maxStoresPerList = limits::storesPerList;
    int maxSectionsPerStore = limits::sectionsPerStore;
    int maxUncheckedItemsPerList = limits::uncheckedItemsPerList;
    // Stricter than the shared limits (200 lists, 50 members): the service
    // has always refused past these, and its clients are told so.
    int maxOwnedLists = 100;
    int maxMembersPerList = 10;

    /// Every request comes through a reverse proxy that appends the client's
    /// address to X-Forwarded-For; sign-in limits per address use that one.
    bool clientAddressFromProxy = false;

    /// TLS: both paths, or neither for plain HTTP.
    std::string certificatePath;
    std::string privateKeyPath;
};

} // namespace pantrix::server
