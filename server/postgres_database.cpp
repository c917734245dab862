/*
 * Lends out at most poolSize connections and wraps their work in transactions whose commit can
 * tell the listening instances what changed. take reuses an idle connection or opens one, and the
 * borrower returns it through give or discard. The count in open covers lent and idle connections
 * alike, and poolMutex guards it together with idle. A write runs begin, then commit with its seq,
 * which sends the text that parseAnnouncement takes apart.
 */
#include "server/postgres_database.h"

#include "server/postgres.h"

#include <sodium.h>

#include <charconv>

namespace pantrix::server {

PostgresDatabase::PostgresDatabase(std::string location, std::size_t poolSize)
    : where(std::move(location)), poolSize(std::max<std::size_t>(poolSize, 1)) {
    // Eight random bytes become 16 hex digits, high half first: 0xa7 adds "a7". No digit is a
    // colon, so the id cannot upset the split in parseAnnouncement.
    unsigned char bytes[8];
    randombytes_buf(bytes, sizeof bytes);
    static constexpr char hex[] = "0123456789abcdef";
    for (const auto byte : bytes) {
        instanceId += hex[byte >> 4];
        instanceId += hex[byte & 15];
    }
    auto first = std::make_unique<PostgresConnection>(where);
    migratePostgresSchema(*first);
    {
        Statement schema(*first, "SELECT current_schema()");
        schema.step();
        // With the schema's name in the channel, services in different schemas of one database do
        // not hear each other's writes.
        changesChannel = "pantrix_changes:" + schema.text(0);
    }
    open = 1;
    idle.push_back(std::move(first));
}

PostgresDatabase::~PostgresDatabase() = default;

std::unique_ptr<Connection> PostgresDatabase::take() {
    {
        std::unique_lock lock(poolMutex);
        poolFreed.wait(lock, [this] { return !idle.empty() || open < poolSize; });
        if (!idle.empty()) {
            auto connection = std::move(idle.back());
            idle.pop_back();
            return connection;
        }
        // The slot is claimed under the lock but the connection is opened outside it, so a slow
        // connect does not hold up the pool. If it fails, the slot is given back and one waiter is
        // woken.
        ++open;
    }
    try {
        return std::make_unique<PostgresConnection>(where);
    } catch (...) {
        {
            std::lock_guard lock(poolMutex);
            --open;
        }
        poolFreed.notify_one();
        throw;
    }
}

void PostgresDatabase::give(std::unique_ptr<Connection> connection) {
    if (connection->broken()) return discard(std::move(connection));
    {
        std::lock_guard lock(poolMutex);
        idle.push_back(std::move(connection));
    }
    poolFreed.notify_one();
}

void PostgresDatabase::discard(std::unique_ptr<Connection> connection) {
    // Closed before its slot is freed, so that a waiter's replacement does not come on top of it.
    connection.reset();
    {
        std::lock_guard lock(poolMutex);
        --open;
    }
    poolFreed.notify_one();
}

void PostgresDatabase::dropIdle() {
    std::vector<std::unique_ptr<Connection>> closing;
    {
        std::lock_guard lock(poolMutex);
        closing.swap(idle);
        open -= closing.size();
    }
    poolFreed.notify_all();
}

// A writer uses READ COMMITTED because it may wait for the counter's row: once it gets the lock it
// sees what the previous writer committed, where a repeatable read would fail with a serialization
// error.
void PostgresDatabase::begin(Connection& connection, TransactionMode mode) {
    if (mode == TransactionMode::read) {
        connection.exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        return;
    }
    // One round trip: the writers' lock is taken with the BEGIN.
    connection.exec("BEGIN ISOLATION LEVEL READ COMMITTED; "
                    "SELECT value FROM meta WHERE key = 'counter' FOR UPDATE");
}

void PostgresDatabase::commit(Connection& connection, std::optional<std::int64_t> seq,
                              std::int64_t writer) {
    if (!seq) return connection.exec("COMMIT");
    // Delivered to the listening instances when, and only if, the write
    // commits; sent with the commit in one round trip, while the writers'
    // lock is held. The texts are quoted by libpq.
    auto& postgres = static_cast<PostgresConnection&>(connection);
    const auto sql = "SELECT pg_notify(" + postgres.literal(changesChannel) + ", " +
                     postgres.literal(announcementText({instanceId, *seq, writer})) + "); COMMIT";
    connection.exec(sql.c_str());
}

std::string announcementText(const ChangeAnnouncement& announcement) {
    return announcement.instance + ":" + std::to_string(announcement.seq) + ":" +
           std::to_string(announcement.writer);
}

std::optional<ChangeAnnouncement> parseAnnouncement(const std::string& text) {
    const auto first = text.find(':');
    const auto second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos) return std::nullopt;
    ChangeAnnouncement out;
    out.instance = text.substr(0, first);
    const char* begin = text.data() + first + 1;
    const char* middle = text.data() + second;
    const char* end = text.data() + text.size();
    // Parsing has to stop exactly at the separator: "ab:12:7" gives seq 12 and writer 7, while
    // "ab:12x:7" stops at the x and is rejected.
    if (std::from_chars(begin, middle, out.seq).ptr != middle) return std::nullopt;
    if (std::from_chars(middle + 1, end, out.writer).ptr != end) return std::nullopt;
    return out;
}

} // namespace pantrix::server
