/*
 * Opens the service's SQLite file, switches it to write-ahead logging and migrates its schema
 * before the first connection enters the pool. After that, take() reuses an idle connection or
 * opens another, and give() returns it.
 */
#include "server/sqlite_database.h"

#include "server/schema.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace pantrix::server {

SqliteDatabase::SqliteDatabase(std::string path) : path(std::move(path)) {
    // The file holds password and token hashes: a new one is readable by the
    // service's user only (SQLite gives its -wal and -shm files the same mode).
    const int fd = ::open(this->path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A failure is not reported here; SQLite's own open of the same path follows.
    if (fd >= 0) ::close(fd);
    auto first = open();
    {
        Statement mode(*first, "PRAGMA journal_mode = WAL");
        mode.step();
        if (mode.text(0) != "wal")
            throw std::runtime_error("The database does not support write-ahead logging.");
    }
    migrateSchema(*first);
    idle.push_back(std::move(first));
}

std::unique_ptr<Connection> SqliteDatabase::open() const {
    auto connection = std::make_unique<SqliteConnection>(path);
    // SQLite keeps this setting per connection, so it is repeated for each one opened.
    connection->exec("PRAGMA foreign_keys = ON");
    connection->exec("PRAGMA synchronous = NORMAL");
    return connection;
}

std::unique_ptr<Connection> SqliteDatabase::take() {
    {
        std::lock_guard lock(poolMutex);
        if (!idle.empty()) {
            auto connection = std::move(idle.back());
            idle.pop_back();
            return connection;
        }
    }
    return open();
}

void SqliteDatabase::give(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(poolMutex);
    idle.push_back(std::move(connection));
}

void SqliteDatabase::begin(Connection& connection, TransactionMode mode) {
    // IMMEDIATE takes the write lock at the start, not at the first write, when a read snapshot
    // could already be stale.
    connection.exec(mode == TransactionMode::write ? "BEGIN IMMEDIATE" : "BEGIN");
}

} // namespace pantrix::server
