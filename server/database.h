#pragma once

#include "server/connection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace pantrix::server {

enum class TransactionMode { read, write };

/// Where the service keeps its records: a pool of connections and the way
/// transactions begin and end on them. Writers are ordered one at a time,
/// service-wide (across every instance sharing the database): that is what
/// keeps versions, limits and the change counter exact.
class Database {
public:
    virtual ~Database() = default;

    /// A connection from the pool, or a new one. May wait while the pool is
    /// at its bound; throws StorageUnavailable when none can be made.
    virtual std::unique_ptr<Connection> take() = 0;
    /// Returns a connection after its transaction ended; a broken one is closed.
    virtual void give(std::unique_ptr<Connection> connection) = 0;
    /// Closes a connection whose state is unknown.
    virtual void discard(std::unique_ptr<Connection> connection) = 0;
    /// Closes the idle connections (after one was found lost).
    virtual void dropIdle() {}

    /// Held from before a write transaction begins until it ends, when this
    /// process must order its own writers.
    virtual std::unique_lock<std::mutex> lockWriters() { return {}; }
    /// Begins a transaction; a write one is the only writer once this returns.
    virtual void begin(Connection& connection, TransactionMode mode) = 0;
    /// Commits; `seq` is the counter value the transaction stamped, if any,
    /// and `writer` the account whose request made the changes.
    virtual void commit(Connection& connection, std::optional<std::int64_t> /*seq*/,
                        std::int64_t /*writer*/) {
        connection.exec("COMMIT");
    }
};

/// Whether `location` names a PostgreSQL database (a postgresql:// or
/// postgres:// URI) rather than an SQLite file.
bool isPostgresLocation(const std::string& location);

struct DatabaseSettings {
    std::string location;
    /// The most connections the pool holds (PostgreSQL).
    std::size_t poolSize = 10;
};

/// Opens the SQLite file or the PostgreSQL database and brings its schema
/// up to date.
std::unique_ptr<Database> openDatabase(const DatabaseSettings& settings);

/// One transaction per request; it rolls back unless committed.
class Transaction {
public:
    using Mode = TransactionMode;

    Transaction(Database& database, Mode mode);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Connection& db() { return *connection; }
    bool writable() const { return mode == Mode::write; }
    /// Commits; `writer` is the account whose request made the changes.
    void commit(std::int64_t writer = 0);

    /// The change counter value that this transaction stamps on what it
    /// changes; the service-wide counter is raised once, on first use.
    std::int64_t changeSeq();
    /// The counter as this transaction sees it.
    std::int64_t counter();
    /// The value `changeSeq` stamped with, when this transaction changed anything.
    std::optional<std::int64_t> stampedSeq() const { return seq; }

private:
    Database& database;
    Mode mode;
    std::unique_lock<std::mutex> writer;
    std::unique_ptr<Connection> connection;
    std::optional<std::int64_t> seq;
    bool open = false;
};

} // namespace pantrix::server
