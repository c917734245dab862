#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace pantrix::server {

/// One SQLite connection. Values always travel as bound parameters.
class SqliteConnection {
public:
    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    /// Runs statements that take no parameters (schema, pragmas, BEGIN/COMMIT).
    void exec(const char* sql);
    std::int64_t lastInsertId() const;
    int changes() const;
    sqlite3* handle() const { return db; }

private:
    friend class Statement;
    // Prepared statements not in use, by their SQL text: requests run the
    // same few statements again and again.
    std::unordered_map<std::string, sqlite3_stmt*> idle;
    sqlite3* db = nullptr;
};

/// A prepared statement; parameters are numbered from 1, columns from 0.
class Statement {
public:
    Statement(SqliteConnection& connection, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::string_view value);
    Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, const std::optional<std::string>& value);
    Statement& bind(int index, const std::optional<std::int64_t>& value);
    Statement& bindBlob(int index, const void* data, int size);
    Statement& bindNull(int index);

    /// Advances to the next row; false when there is none.
    bool step();
    /// Runs a statement that yields no rows.
    void run();
    void reset();

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;
    std::optional<std::string> optionalText(int column) const;
    std::optional<std::int64_t> optionalInteger(int column) const;

private:
    SqliteConnection& connection;
    std::string sql;
    sqlite3_stmt* stmt = nullptr;
};

} // namespace pantrix::server
