#pragma once

#include <memory>
#include <string>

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
    /// Whether it asks for PostgreSQL without saying where (the test is skipped).
    static bool postgresMissing();

    /// What the service's --db takes.
    const std::string& location() const { return where; }
    bool onPostgres() const { return !schema.empty(); }

private:
    std::string where;
    std::string schema;
    std::string server;
};
