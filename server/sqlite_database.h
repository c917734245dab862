#pragma once

#include "server/database.h"
#include "server/sqlite.h"

#include <mutex>
#include <string>
#include <vector>

namespace pantrix::server {

/// The service's SQLite file in WAL mode: a pool of connections, so that
/// reads run side by side, and one lock that orders the writers.
class SqliteDatabase final : public Database {
public:
    explicit SqliteDatabase(std::string path);

    std::unique_ptr<Connection> take() override;
    void give(std::unique_ptr<Connection> connection) override;
    void discard(std::unique_ptr<Connection>) override {}
    std::unique_lock<std::mutex> lockWriters() override { return std::unique_lock(writerMutex); }
    void begin(Connection& connection, TransactionMode mode) override;

private:
    std::unique_ptr<Connection> open() const;

    std::string path;
    std::mutex poolMutex;
    std::vector<std::unique_ptr<Connection>> idle;
    std::mutex writerMutex;
};

} // namespace pantrix::server
