#include "server/database.h"

#include "server/schema.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace pantrix::server {

Database::Database(std::string path) : path(std::move(path)) {
    // The file holds password and token hashes: a new one is readable by the
    // service's user only (SQLite gives its -wal and -shm files the same mode).
    const int fd = ::open(this->path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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

Database::~Database() = default;

std::unique_ptr<SqliteConnection> Database::open() const {
    auto connection = std::make_unique<SqliteConnection>(path);
    connection->exec("PRAGMA foreign_keys = ON");
    connection->exec("PRAGMA synchronous = NORMAL");
    return connection;
}

std::unique_ptr<SqliteConnection> Database::take() {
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

void Database::give(std::unique_ptr<SqliteConnection> connection) {
    std::lock_guard lock(poolMutex);
    idle.push_back(std::move(connection));
}

Transaction::Transaction(Database& database, Mode mode) : database(database), mode(mode) {
    if (mode == Mode::write) writer = std::unique_lock(database.writeLock());
    connection = database.take();
    connection->exec(mode == Mode::write ? "BEGIN IMMEDIATE" : "BEGIN");
    open = true;
}

Transaction::~Transaction() {
    if (open) {
        try {
            connection->exec("ROLLBACK");
        } catch (...) {
            // The connection is in an unknown state; drop it rather than reuse it.
            connection.reset();
        }
    }
    if (connection) database.give(std::move(connection));
}

void Transaction::commit() {
    connection->exec("COMMIT");
    open = false;
}

std::int64_t Transaction::changeSeq() {
    if (!writable()) throw std::logic_error("a read transaction cannot change records");
    if (!seq) {
        Statement(*connection, "UPDATE meta SET value = value + 1 WHERE key = 'counter'").run();
        seq = counter();
    }
    return *seq;
}

std::int64_t Transaction::counter() {
    Statement read(*connection, "SELECT value FROM meta WHERE key = 'counter'");
    read.step();
    return read.integer(0);
}

} // namespace pantrix::server
