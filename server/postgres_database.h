#pragma once

#include "server/database.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace pantrix::server {

/// The service's records in a PostgreSQL database that several instances of
/// the service may share. Each instance keeps a bounded pool of connections.
///
/// Writers are ordered by the change counter's row: a write transaction
/// locks it before anything else and holds it until it ends. So counter
/// values are handed out in commit order, and a reader's snapshot holds
/// every change up to the counter it reads and none after: an incremental
/// sync never skips a change that commits late. Reads run side by side in
/// snapshots of their own (repeatable read).
class PostgresDatabase final : public Database {
public:
    PostgresDatabase(std::string location, std::size_t poolSize);
    ~PostgresDatabase() override;

    std::unique_ptr<Connection> take() override;
    void give(std::unique_ptr<Connection> connection) override;
    void discard(std::unique_ptr<Connection> connection) override;
    void dropIdle() override;
    /// The writers of this instance queue here, so that at most one of
    /// them waits for the counter's row lock at a time.
    std::unique_lock<std::mutex> lockWriters() override { return std::unique_lock(writerMutex); }
    void begin(Connection& connection, TransactionMode mode) override;
    /// Announces a write to every instance as part of its commit.
    void commit(Connection& connection, std::optional<std::int64_t> seq, std::int64_t writer) override;

    const std::string& location() const { return where; }
    /// The channel on which committed writes are announced to every instance.
    const std::string& channel() const { return changesChannel; }
    /// This instance's mark in those announcements.
    const std::string& instance() const { return instanceId; }

private:
    std::string where;
    std::size_t poolSize;
    std::string changesChannel;
    std::string instanceId;
    std::mutex writerMutex;
    std::mutex poolMutex;
    std::condition_variable poolFreed;
    std::size_t open = 0;
    std::vector<std::unique_ptr<Connection>> idle;
};

/// Creates or brings up to date the service's tables in the connection's
/// schema; one instance at a time, under an advisory lock.
void migratePostgresSchema(Connection& connection);

/// An announcement of a committed write: "instance:seq:writer".
struct ChangeAnnouncement {
    std::string instance;
    std::int64_t seq = 0;
    std::int64_t writer = 0;
};
std::string announcementText(const ChangeAnnouncement& announcement);
std::optional<ChangeAnnouncement> parseAnnouncement(const std::string& text);

} // namespace pantrix::server
