#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pantrix::server {

/// The database cannot be reached (a lost connection, a server that is down
/// or refuses connections). The request is answered with 503; nothing of its
/// transaction is kept.
class StorageUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// What a NULL parameter stands for, for databases that type parameters.
enum class NullOf { unknown, integer, text };

/// One prepared statement of one storage engine.
class StatementBackend {
public:
    virtual ~StatementBackend() = default;
    virtual void bindInteger(int index, std::int64_t value) = 0;
    virtual void bindText(int index, std::string_view value) = 0;
    virtual void bindBlob(int index, const void* data, int size) = 0;
    virtual void bindNull(int index, NullOf kind) = 0;
    virtual bool step() = 0;
    /// Forgets the results and the bound values, for another run.
    virtual void reset() = 0;
    virtual std::int64_t integer(int column) const = 0;
    virtual std::string text(int column) const = 0;
    virtual bool isNull(int column) const = 0;
};

/// One connection to the service's database. Values always travel as bound
/// parameters; statements are written in the SQL both engines understand,
/// with parameters numbered ?1, ?2, ….
class Connection {
public:
    virtual ~Connection() = default;

    /// Runs statements that take no parameters (schema, BEGIN/COMMIT).
    virtual void exec(const char* sql) = 0;
    /// Rows changed by the last statement run.
    virtual std::int64_t changes() const = 0;
    /// True once the connection failed in a way that makes it unusable.
    virtual bool broken() const { return false; }

private:
    friend class Statement;
    virtual std::unique_ptr<StatementBackend> prepare(const std::string& sql) = 0;
    /// Takes back a statement that finished, to be reused for the same SQL.
    virtual void release(const std::string& sql, std::unique_ptr<StatementBackend> statement) = 0;
};

/// A prepared statement; parameters are numbered from 1, columns from 0.
class Statement {
public:
    Statement(Connection& connection, std::string_view sql);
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
    /// Runs an INSERT … RETURNING id and gives the id.
    std::int64_t insertedId();
    void reset();

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;
    std::optional<std::string> optionalText(int column) const;
    std::optional<std::int64_t> optionalInteger(int column) const;

private:
    Connection& connection;
    std::string sql;
    std::unique_ptr<StatementBackend> backend;
};

} // namespace pantrix::server
