#pragma once

#include <memory>
#include <string>
#include <utility>

/// Where a test's service keeps its records. By default an SQLite file in the
/// test's folder; when the test runs with PANTRIX_TEST_STORAGE=postgres, a
/// fresh schema of its own in the database PANTRIX_TEST_POSTGRES_URL names,
/// dropped again when this goes.
class TestStorage {
public:
    /// `sqliteFile`: the file used when the test runs on SQLite.
    explicit TestStorage(const std::string& sqliteFile);
    ~TestStorage();
    TestStorage(const TestStorage&) = delete;
    TestStorage& operator=(const TestStorage&) = delete;

    /// Whether this run asks for PostgreSQL.
    static bool postgresRequested();
    /// Whether it asks for PostgreSQL without saying where (the test fails).
    static bool postgresMissing();
    static const char* missingMessage() {
        return "PANTRIX_TEST_STORAGE=postgres needs PANTRIX_TEST_POSTGRES_URL: run scripts/test.sh, "
               "which starts a throwaway cluster, or leave out the tests labelled postgres "
               "(ctest -LE postgres).";
    }

    /// What the service's --db takes.
    const std::string& location() const { return where; }
    /// The location with the database server reached at another loopback
    /// port (a relay in front of it).
    std::string locationVia(int port) const;
    /// The database server's host and port (PostgreSQL only).
    std::pair<std::string, int> serverAddress() const;
    bool onPostgres() const { return !schema.empty(); }

private:
    std::string where;
    std::string schema;
    std::string server;
};
