/*
 * Chooses between the given SQLite file and a new PostgreSQL schema, by environment variables read
 * when the object is made. On PostgreSQL the constructor creates the schema and the destructor
 * drops it, each over a short connection of its own through run().
 */
#include "test_storage.h"

#include <libpq-fe.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string_view>
#include <unistd.h>

namespace {

const char* postgresUrl() {
    const char* url = std::getenv("PANTRIX_TEST_POSTGRES_URL");
    // A variable set to nothing counts as not set.
    return url && *url ? url : nullptr;
}

void run(const std::string& server, const std::string& sql) {
    PGconn* conn = PQconnectdb(server.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("the test database cannot be reached: " + message);
    }
    // Keeps server notices, such as the list of objects a CASCADE drops, out of the test output.
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    PGresult* result = PQexec(conn, sql.c_str());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    // Copied first, because PQclear frees the text.
    const std::string message = PQresultErrorMessage(result);
    PQclear(result);
    PQfinish(conn);
    if (!ok) throw std::runtime_error(sql + ": " + message);
}

} // namespace

bool TestStorage::postgresRequested() {
    const char* storage = std::getenv("PANTRIX_TEST_STORAGE");
    return storage && std::string_view(storage) == "postgres";
}

bool TestStorage::postgresMissing() { return postgresRequested() && !postgresUrl(); }

TestStorage::TestStorage(const std::string& sqliteFile) : where(sqliteFile) {
    if (!postgresRequested() || !postgresUrl()) return;
    static std::atomic<int> made{0};
    std::random_device random;
    server = postgresUrl();
    // Process id, counter and random number together keep parallel and repeated runs apart, as in
    // test_4121_0_53817.
    schema = "test_" + std::to_string(::getpid()) + "_" + std::to_string(made++) + "_" +
             std::to_string(random() % 100000);
    // The location then gets this schema as its search path, with %3D as the encoded equals sign,
    // so tables named without a schema land in it.
    run(server, "CREATE SCHEMA " + schema);
    where = server + (server.find('?') == std::string::npos ? "?" : "&") +
            "options=-csearch_path%3D" + schema;
}

TestStorage::~TestStorage() {
    // An empty schema means the SQLite file was used and there is nothing to drop.
    if (schema.empty()) return;
    try {
        run(server, "DROP SCHEMA " + schema + " CASCADE");
    } catch (...) {
        // A schema left behind goes with the throwaway cluster.
    }
}
