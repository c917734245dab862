#pragma once

#include "server/connection.h"

#include <string>
#include <unordered_map>

struct pg_conn;
struct pg_result;

namespace pantrix::server {

/// Owns one libpq result.
class PgResult {
public:
    PgResult() = default;
    explicit PgResult(pg_result* result) : result(result) {}
    ~PgResult();
    PgResult(PgResult&& other) noexcept : result(other.result) { other.result = nullptr; }
    PgResult& operator=(PgResult&& other) noexcept;
    pg_result* get() const { return result; }

private:
    pg_result* result = nullptr;
};

/// One connection to a PostgreSQL database, given as a libpq connection
/// string or URI. Throws StorageUnavailable when the server cannot be reached.
class PostgresConnection final : public Connection {
public:
    explicit PostgresConnection(const std::string& location);
    ~PostgresConnection() override;
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    void exec(const char* sql) override;
    std::int64_t changes() const override { return lastChanges; }
    bool broken() const override { return failed; }

    /// Runs a statement with the given parameters, prepared once per
    /// connection for each text and parameter types. Gives the result of a
    /// statement that succeeded; throws otherwise.
    PgResult execute(const std::string& sql, int count, const unsigned int* types,
                     const char* const* values, const int* lengths, const int* formats);
    /// Checks a result; throws StorageUnavailable when the connection is lost.
    PgResult checked(pg_result* result, const char* what);
    pg_conn* handle() const { return conn; }
    /// `text` as an SQL string literal, quoted for this connection.
    std::string literal(const std::string& text) const;

private:
    std::unique_ptr<StatementBackend> prepare(const std::string& sql) override;
    void release(const std::string& sql, std::unique_ptr<StatementBackend> statement) override;

    pg_conn* conn = nullptr;
    std::int64_t lastChanges = 0;
    bool failed = false;
    /// Statement names on the server, by SQL text and parameter types.
    std::unordered_map<std::string, std::string> prepared;
    std::unordered_map<std::string, std::unique_ptr<StatementBackend>> idle;
};

/// Opens a libpq connection with the service's defaults (UTF-8, a connect
/// timeout and TCP keepalives the location may override). Throws
/// StorageUnavailable when it fails.
pg_conn* connectPostgres(const std::string& location);

/// The SQL with ?N parameters written as PostgreSQL's $N; gives the highest N.
std::string postgresParameters(const std::string& sql, int& count);

} // namespace pantrix::server
