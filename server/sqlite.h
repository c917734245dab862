#pragma once

#include "server/connection.h"

#include <string>
#include <unordered_map>

struct sqlite3;

namespace pantrix::server {

/// One connection to the service's SQLite file.
class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    void exec(const char* sql) override;
    std::int64_t changes() const override;

private:
    std::unique_ptr<StatementBackend> prepare(const std::string& sql) override;
    void release(const std::string& sql, std::unique_ptr<StatementBackend> statement) override;

    // Prepared statements not in use, by their SQL text: requests run the
    // same few statements again and again.
    std::unordered_map<std::string, std::unique_ptr<StatementBackend>> idle;
    sqlite3* db = nullptr;
};

} // namespace pantrix::server
