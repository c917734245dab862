/*
 * Runs the service's SQL, written with ?N parameters, on PostgreSQL through libpq. A
 * PostgresStatement collects bound values and sends them on its first step through
 * PostgresConnection::execute, which prepares each combination of text and parameter types once
 * per connection. Results pass through checked, which takes ownership, records the change count
 * and turns failures into exceptions. Each statement keeps a reference to its connection, so the
 * connection must outlive it.
 */
#include "server/postgres.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstring>
#include <vector>

namespace pantrix::server {

namespace {

constexpr Oid int8Type = 20;
constexpr Oid textType = 25;
constexpr Oid byteaType = 17;

// Prefers the result's own message and falls back to the connection's when there is no result.
// libpq ends its messages with a newline, which is trimmed so the text can stand inside a longer
// one.
std::string errorText(pg_conn* conn, pg_result* result) {
    const char* message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    std::string text = message && *message ? message : "unknown error";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Replaces libpq's default processor, which prints notices to stderr.
void ignoreNotice(void*, const char*) {}

class PostgresStatement final : public StatementBackend {
public:
    PostgresStatement(PostgresConnection& connection, const std::string& sql)
        : connection(connection), sql(postgresParameters(sql, count)),
          values(static_cast<std::size_t>(count)), types(static_cast<std::size_t>(count), 0),
          formats(static_cast<std::size_t>(count), 0), nulls(static_cast<std::size_t>(count), true) {}

    void bindInteger(int index, std::int64_t value) override {
        set(index, std::to_string(value), int8Type, 0);
    }
    void bindText(int index, std::string_view value) override {
        // PostgreSQL text cannot hold U+0000, and libpq would cut it there.
        if (value.find('\0') != std::string_view::npos)
            throw std::invalid_argument("text with a NUL character cannot be stored");
        set(index, std::string(value), textType, 0);
    }
    // Format 1 sends the bytes in binary with an explicit length, so zero bytes survive and
    // nothing needs escaping.
    void bindBlob(int index, const void* data, int size) override {
        set(index, std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)),
            byteaType, 1);
    }
    void bindNull(int index, NullOf kind) override {
        const auto at = slot(index);
        nulls[at] = true;
        values[at].clear();
        // Type 0 leaves it to the server to infer the parameter's type.
        types[at] = kind == NullOf::integer ? int8Type : kind == NullOf::text ? textType : 0;
        formats[at] = 0;
    }
    // The first call runs the statement and later ones move through its rows. With two rows the
    // answers are true, true, false, and then false again, as row stops at rows. A statement
    // without rows answers false at once, though it has run. Columns may be read only after a
    // true.
    bool step() override {
        if (!executed) {
            run();
            row = 0;
        } else if (row < rows) {
            ++row;
        }
        return row < rows;
    }
    // Drops the bindings along with the result: each parameter goes back to an untyped null and
    // must be bound again before the next run.
    void reset() override {
        result = PgResult();
        executed = false;
        rows = 0;
        row = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i].clear();
            nulls[i] = true;
            types[i] = 0;
            formats[i] = 0;
        }
    }
    std::int64_t integer(int column) const override {
        const char* value = PQgetvalue(result.get(), row, column);
        const auto length = PQgetlength(result.get(), row, column);
        // PostgreSQL sends a boolean as t or f in text format, and this turns it into 1 or 0. A
        // null arrives as an empty string and reads as 0, so isNull is needed to tell the two
        // apart.
        if (length == 1 && (*value == 't' || *value == 'f')) return *value == 't' ? 1 : 0;
        std::int64_t number = 0;
        std::from_chars(value, value + length, number);
        return number;
    }
    std::string text(int column) const override {
        return std::string(PQgetvalue(result.get(), row, column),
                           static_cast<std::size_t>(PQgetlength(result.get(), row, column)));
    }
    bool isNull(int column) const override { return PQgetisnull(result.get(), row, column) != 0; }

private:
    // SQL parameters count from 1 and the vectors from 0; the check keeps a wrong index from
    // reaching outside them.
    std::size_t slot(int index) const {
        if (index < 1 || index > count) throw std::out_of_range("no such SQL parameter");
        return static_cast<std::size_t>(index - 1);
    }
    void set(int index, std::string value, Oid type, int format) {
        const auto at = slot(index);
        values[at] = std::move(value);
        nulls[at] = false;
        types[at] = type;
        formats[at] = format;
    }
    void run() {
        std::vector<const char*> pointers(values.size());
        std::vector<int> lengths(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            // These pointers lead into values, which must not change until execute returns. A null
            // pointer is how libpq is told of an SQL null.
            pointers[i] = nulls[i] ? nullptr : values[i].data();
            lengths[i] = static_cast<int>(values[i].size());
        }
        result = connection.execute(sql, count, types.data(), pointers.data(), lengths.data(),
                                    formats.data());
        // Set only after execute has returned, so a statement that threw is run again by the next
        // step.
        executed = true;
        rows = PQntuples(result.get());
    }

    PostgresConnection& connection;
    // Must stay declared before sql and the vectors. Members are initialized in declaration order,
    // and the initializer of sql fills in count, which then sizes the vectors.
    int count = 0;
    std::string sql;
    std::vector<std::string> values;
    std::vector<Oid> types;
    std::vector<int> formats;
    std::vector<bool> nulls;
    PgResult result;
    bool executed = false;
    int rows = 0;
    int row = 0;
};

} // namespace

PgResult::~PgResult() {
    if (result) PQclear(result);
}

PgResult& PgResult::operator=(PgResult&& other) noexcept {
    if (this != &other) {
        // The result held so far is freed first; reset relies on this when it assigns an empty
        // PgResult.
        if (result) PQclear(result);
        result = other.result;
        other.result = nullptr;
    }
    return *this;
}

pg_conn* connectPostgres(const std::string& location) {
    // Later keywords override the location's own settings; earlier ones are
    // defaults it may override.
    const char* keys[] = {"connect_timeout", "keepalives_idle", "keepalives_interval",
                          "keepalives_count", "dbname", "client_encoding", nullptr};
    const char* values[] = {"5", "30", "10", "3", location.c_str(), "UTF8", nullptr};
    // The final 1 makes libpq expand dbname as a full connection string or URI instead of taking
    // it as a plain database name.
    pg_conn* conn = PQconnectdbParams(keys, values, 1);
    if (!conn) throw StorageUnavailable("Could not connect to the database: out of memory.");
    if (PQstatus(conn) != CONNECTION_OK) {
        // A failed attempt still yields a connection object that has to be finished. The message
        // is copied first because its memory belongs to that object.
        const auto message = errorText(conn, nullptr);
        PQfinish(conn);
        throw StorageUnavailable("Could not connect to the database: " + message);
    }
    PQsetNoticeProcessor(conn, ignoreNotice, nullptr);
    return conn;
}

// Turns "a = ?1 AND b = '?2'" into "a = $1 AND b = '?2'" with count 1, since quoted text is left
// alone. A parameter used twice keeps its number, so count is the highest number and not the
// number of uses.
std::string postgresParameters(const std::string& sql, int& count) {
    std::string out;
    out.reserve(sql.size());
    count = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        // A doubled quote inside a literal flips this twice and so leaves the state as it was.
        if (c == '\'') quoted = !quoted;
        if (quoted || c != '?' || i + 1 >= sql.size() || sql[i + 1] < '0' || sql[i + 1] > '9') {
            out += c;
            continue;
        }
        int number = 0;
        std::size_t j = i + 1;
        while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9') number = number * 10 + (sql[j++] - '0');
        count = std::max(count, number);
        out += '$';
        out.append(sql, i + 1, j - i - 1);
        // The loop's increment then lands on the first character after the digits.
        i = j - 1;
    }
    return out;
}

PostgresConnection::PostgresConnection(const std::string& location)
    : conn(connectPostgres(location)) {}

PostgresConnection::~PostgresConnection() {
    // Idle statements refer to this connection, so they go before it is closed.
    idle.clear();
    PQfinish(conn);
}

PgResult PostgresConnection::checked(pg_result* raw, const char* what) {
    // Ownership is taken at once, so the result is freed on the throwing paths as well. A null
    // result counts as a fatal error.
    PgResult result(raw);
    const auto status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        const char* tuples = PQcmdTuples(raw);
        // Commands without a row count report an empty string and leave 0 here. For a SELECT libpq
        // reports the number of rows returned.
        lastChanges = 0;
        if (tuples && *tuples) std::from_chars(tuples, tuples + std::strlen(tuples), lastChanges);
        return result;
    }
    const auto message = errorText(conn, raw);
    if (PQstatus(conn) != CONNECTION_OK) {
        // Nothing sets this back, so broken() stays true for the rest of this object's life.
        failed = true;
        throw StorageUnavailable(std::string("The database connection was lost (") + what + "): " + message);
    }
    throw std::runtime_error(std::string(what) + ": " + message);
}

std::string PostgresConnection::literal(const std::string& text) const {
    // The returned text already includes the surrounding quotes and has to be freed with
    // PQfreemem.
    char* quoted = PQescapeLiteral(conn, text.c_str(), text.size());
    if (!quoted) throw std::runtime_error(PQerrorMessage(conn));
    std::string out = quoted;
    PQfreemem(quoted);
    return out;
}

void PostgresConnection::exec(const char* sql) { checked(PQexec(conn, sql), "exec"); }

PgResult PostgresConnection::execute(const std::string& sql, int count, const Oid* types,
                                     const char* const* values, const int* lengths,
                                     const int* formats) {
    // Types are part of the key because a prepared statement fixes them. An int8 and a text
    // parameter add "20,25," after the separator, so the same SQL bound with other types gets a
    // statement of its own.
    std::string key = sql;
    key += '\x1f';
    for (int i = 0; i < count; ++i) key += std::to_string(types[i]) + ",";
    auto found = prepared.find(key);
    if (found == prepared.end()) {
        // Entries are not removed from prepared, so the size gives a fresh name each time: s1, s2
        // and so on. The entry is added only after the server has accepted the statement.
        auto name = "s" + std::to_string(prepared.size() + 1);
        checked(PQprepare(conn, name.c_str(), sql.c_str(), count, types), "prepare");
        found = prepared.emplace(std::move(key), std::move(name)).first;
    }
    // The last 0 asks for results in text format, which integer() depends on for its parsing.
    return checked(PQexecPrepared(conn, found->second.c_str(), count, values, lengths, formats, 0),
                   "statement");
}

std::unique_ptr<StatementBackend> PostgresConnection::prepare(const std::string& sql) {
    // Taking the statement out of the map means that a second use of the same SQL, while the first
    // is still active, gets an object of its own.
    if (auto cached = idle.extract(sql)) return std::move(cached.mapped());
    return std::make_unique<PostgresStatement>(*this, sql);
}

void PostgresConnection::release(const std::string& sql, std::unique_ptr<StatementBackend> statement) {
    // At most one idle statement is kept per text; if one is already there, the one handed in is
    // destroyed. It is stored as it is, without a reset.
    idle.try_emplace(sql, std::move(statement));
}

} // namespace pantrix::server
