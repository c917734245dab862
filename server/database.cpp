#include "server/database.h"

#include "server/postgres_database.h"
#include "server/sqlite_database.h"

namespace pantrix::server {

bool isPostgresLocation(const std::string& location) {
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Database> openDatabase(const DatabaseSettings& settings) {
    if (isPostgresLocation(settings.location))
        return std::make_unique<PostgresDatabase>(settings.location, settings.poolSize);
    return std::make_unique<SqliteDatabase>(settings.location);
}

Transaction::Transaction(Database& database, Mode mode) : database(database), mode(mode) {
    if (mode == Mode::write) writer = database.lockWriters();
    connection = database.take();
    try {
        database.begin(*connection, mode);
    } catch (const StorageUnavailable&) {
        // A pooled connection may have lost its server since it was last
        // used; nothing has run on it, so begin once more on a new one.
        database.discard(std::move(connection));
        database.dropIdle();
        connection = database.take();
        database.begin(*connection, mode);
    }
    open = true;
}

Transaction::~Transaction() {
    if (!connection) return;
    if (open) {
        try {
            connection->exec("ROLLBACK");
        } catch (...) {
            // The connection is in an unknown state; close it rather than reuse it.
            database.discard(std::move(connection));
            return;
        }
    }
    database.give(std::move(connection));
}

void Transaction::commit(std::int64_t writerId) {
    open = false;
    try {
        database.commit(*connection, seq, writerId);
    } catch (...) {
        // Whether the commit took is unknown: the connection is not reused.
        database.discard(std::move(connection));
        throw;
    }
}

std::int64_t Transaction::changeSeq() {
    if (!writable()) throw std::logic_error("a read transaction cannot change records");
    if (!seq) {
        Statement raise(*connection,
                        "UPDATE meta SET value = value + 1 WHERE key = 'counter' RETURNING value");
        seq = raise.insertedId();
    }
    return *seq;
}

std::int64_t Transaction::counter() {
    Statement read(*connection, "SELECT value FROM meta WHERE key = 'counter'");
    read.step();
    return read.integer(0);
}

} // namespace pantrix::server
