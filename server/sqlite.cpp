/*
 * Runs SQL on one SQLite handle through the C library. A statement is prepared by its SQL text,
 * bound, stepped and read, then given back to the connection, which keeps it idle for the next use
 * of the same text. Failures to open, prepare, bind, step or execute become a std::runtime_error
 * with the library's message. The handle is opened without SQLite's own mutex, so a connection and
 * its statements belong to one thread at a time.
 */
#include "server/sqlite.h"

#include <sqlite3.h>

#include <stdexcept>

namespace pantrix::server {

namespace {

[[noreturn]] void fail(sqlite3* db, const char* what) {
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

class SqliteStatement final : public StatementBackend {
public:
    SqliteStatement(sqlite3* db, const std::string& sql) : db(db) {
        if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                               SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            fail(db, "prepare");
    }
    ~SqliteStatement() override { sqlite3_finalize(stmt); }

    void bindInteger(int index, std::int64_t value) override {
        if (sqlite3_bind_int64(stmt, index, value) != SQLITE_OK) fail(db, "bind");
    }
    void bindText(int index, std::string_view value) override {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive this call.
        if (sqlite3_bind_text(stmt, index, value.data(), static_cast<int>(value.size()),
                              SQLITE_TRANSIENT) != SQLITE_OK)
            fail(db, "bind");
    }
    void bindBlob(int index, const void* data, int size) override {
        if (sqlite3_bind_blob(stmt, index, data, size, SQLITE_TRANSIENT) != SQLITE_OK)
            fail(db, "bind");
    }
    void bindNull(int index, NullOf) override {
        if (sqlite3_bind_null(stmt, index) != SQLITE_OK) fail(db, "bind");
    }
    bool step() override {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail(db, "step");
    }
    void reset() override {
        // A reset alone keeps the bound values, so they are cleared too and cannot leak into the
        // next use.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    std::int64_t integer(int column) const override { return sqlite3_column_int64(stmt, column); }
    std::string text(int column) const override {
        // The text is fetched before its byte count, since the fetch may convert the value. NULL
        // reads as an empty string; isNull() tells the two apart.
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return data ? std::string(data, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                    : std::string();
    }
    bool isNull(int column) const override {
        return sqlite3_column_type(stmt, column) == SQLITE_NULL;
    }

private:
    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
};

} // namespace

SqliteConnection::SqliteConnection(const std::string& path) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // The handle owns the message, so it is copied before the close.
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        db = nullptr;
        throw std::runtime_error("Could not open the database " + path + ": " + message);
    }
    sqlite3_busy_timeout(db, 10000);
    sqlite3_extended_result_codes(db, 1);
}

SqliteConnection::~SqliteConnection() {
    // Statements are finalized before their connection closes; the map itself is destroyed only
    // after this body.
    idle.clear();
    sqlite3_close_v2(db);
}

void SqliteConnection::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("SQL failed: " + message);
    }
}

std::int64_t SqliteConnection::changes() const { return sqlite3_changes(db); }

std::unique_ptr<StatementBackend> SqliteConnection::prepare(const std::string& sql) {
    // Extracting removes the statement from the cache, so no two users share one.
    if (auto cached = idle.extract(sql)) return std::move(cached.mapped());
    return std::make_unique<SqliteStatement>(db, sql);
}

void SqliteConnection::release(const std::string& sql, std::unique_ptr<StatementBackend> statement) {
    // If this text already has an idle statement, that one stays and the new arrival is finalized.
    idle.try_emplace(sql, std::move(statement));
}

} // namespace pantrix::server
