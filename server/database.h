#pragma once

#include "server/sqlite.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pantrix::server {

/// The service's SQLite file in WAL mode: a pool of connections, so that
/// reads run side by side, and one lock that orders the writers.
class Database {
public:
    explicit Database(std::string path);
    ~Database();

    std::unique_ptr<SqliteConnection> take();
    void give(std::unique_ptr<SqliteConnection> connection);
    std::mutex& writeLock() { return writerMutex; }

private:
    std::unique_ptr<SqliteConnection> open() const;

    std::string path;
    std::mutex poolMutex;
    std::vector<std::unique_ptr<SqliteConnection>> idle;
    std::mutex writerMutex;
};

/// One transaction per request. A write transaction holds the writer lock
/// from BEGIN IMMEDIATE to its end; it rolls back unless committed.
class Transaction {
public:
    enum class Mode { read, write };

    Transaction(Database& database, Mode mode);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    SqliteConnection& db() { return *connection; }
    bool writable() const { return mode == Mode::write; }
    void commit();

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
    std::unique_ptr<SqliteConnection> connection;
    std::optional<std::int64_t> seq;
    bool open = false;
};

} // namespace pantrix::server
