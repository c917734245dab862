// The mixed load of 50 clients on each storage, in one run: the service on
// its SQLite file, one instance on PostgreSQL, and two instances sharing
// that PostgreSQL database with the clients spread over both.
//
// Usage: bench_server_storage [seconds]. BENCH_CLIENTS=N changes the number
// of clients; BENCH_HANDLERS=N the service's handler threads (and its pool
// of database connections to N + 2). PostgreSQL comes from
// PANTRIX_TEST_POSTGRES_URL (scripts/postgres-cluster.sh start DIR prints
// one; PGPASSFILE=DIR/pgpass); without it only SQLite is measured.

#include "server/list_service.h"
#include "server/passwords.h"
#include "support/test_storage.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sys/resource.h>
#include <thread>

using namespace pantrix::server;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// Runs one service on its own port over the storage that location names. Two instances with the
// same location work on one database. The data is not removed when an instance ends.
struct Instance {
    explicit Instance(const std::string& location) {
        ServiceConfig config;
        config.databasePath = location;
        config.passwordHashing = PasswordHashing::fastForTests();
        // Without the variable both settings keep their defaults. With it the pool follows the
        // threads: 8 handlers get 10 connections.
        if (const char* threads = std::getenv("BENCH_HANDLERS")) {
            config.handlerThreads = static_cast<std::size_t>(std::atoi(threads));
            config.databaseConnections = config.handlerThreads + 2;
        }
        service = std::make_unique<ListService>(config);
        port = service->bind("127.0.0.1", 0);
        serving = std::thread([this] { service->listen(); });
    }
    // The thread uses the service until listen() returns, so it is joined here, before the members
    // are destroyed. Unjoined, std::thread's destructor would end the program.
    ~Instance() {
        service->stop();
        serving.join();
    }
    std::unique_ptr<ListService> service;
    int port = 0;
    std::thread serving;
};

// What a client thread needs to go on from its set-up. versions[k] belongs to items[k] and must
// follow each accepted update; port fixes the instance the client talks to.
struct Client {
    int port = 0;
    std::string token;
    std::string list;
    std::vector<std::string> items;
    std::vector<std::int64_t> versions;
    std::int64_t syncVersion = 0;
};

Json call(httplib::Client& c, const char* method, const std::string& path, const Json& body,
          const std::string& token) {
    const httplib::Headers headers{{"Authorization", "Bearer " + token}};
    const std::string m = method;
    auto r = m == "POST" ? c.Post(path, headers, body.dump(), "application/json") : c.Get(path, headers);
    // Only the set-up uses this, and nothing catches the exception, so a failed step ends the
    // program rather than giving figures for half a set-up.
    if (!r || r->status >= 400) throw std::runtime_error(m + " " + path + " failed");
    return Json::parse(r->body);
}

// Takes the vector by value, since the sort would otherwise reorder the caller's. It picks index p
// * size, held to the last one: of 200 values, p 0.5 picks index 100, the 101st smallest. An empty
// vector gives 0.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

double cpuSeconds() {
    rusage usage{};
    // Covers the clients and the service, which share this process, but not the processes of a
    // PostgreSQL server.
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Of every ten requests six are incremental syncs, two item updates, one a
// fetch of the items and one of the account, as in bench_server.
void mixedLoad(const char* name, const std::vector<int>& ports, int seconds) {
    const char* count = std::getenv("BENCH_CLIENTS");
    std::vector<Client> clients(count ? static_cast<std::size_t>(std::atoi(count)) : 50);
    for (std::size_t i = 0; i < clients.size(); ++i) {
        auto& client = clients[i];
        // With two ports the clients with an even index go to the first instance and the odd ones
        // to the second.
        client.port = ports[i % ports.size()];
        httplib::Client c("127.0.0.1", client.port);
        const auto email = "mixed" + std::to_string(i) + "@example.org";
        client.token = call(c, "POST", "/api/v1/auth/register",
                            {{"email", email}, {"password", "benchmark password"}}, "")["token"];
        client.list = call(c, "POST", "/api/v1/lists", {{"name", "Weekly"}}, client.token)["id"];
        for (int k = 0; k < 20; ++k) {
            const auto item = call(c, "POST", "/api/v1/lists/" + client.list + "/items",
                                   {{"name", "Item " + std::to_string(k)}, {"clientId", "m" + std::to_string(k)}},
                                   client.token);
            client.items.push_back(item["id"]);
            client.versions.push_back(item["version"]);
        }
        // Read after the last item is made and not moved on later, so each sync in the load asks
        // for the changes since this point.
        client.syncVersion = call(c, "GET", "/api/v1/sync", {}, client.token)["version"];
    }

    std::mutex lock;
    std::vector<double> all, syncs, updates;
    std::atomic<int> failures{0};
    // Both readings come after the set-up, so creating accounts and items is not part of the
    // figures.
    const auto cpu = cpuSeconds();
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (auto& client : clients) {
        threads.emplace_back([&] {
            httplib::Client c("127.0.0.1", client.port);
            c.set_keep_alive(true);
            c.set_tcp_nodelay(true);
            const httplib::Headers auth{{"Authorization", "Bearer " + client.token}};
            std::vector<double> mine, mySyncs, myUpdates;
            bool checked = false;
            for (int n = 0; Clock::now() - start < std::chrono::seconds(seconds); ++n) {
                const auto sent = Clock::now();
                httplib::Result r{nullptr, httplib::Error::Unknown};
                const int kind = n % 10;
                if (kind < 6) {
                    r = c.Get("/api/v1/sync?version=" + std::to_string(client.syncVersion), auth);
                } else if (kind < 8) {
                    const auto k = static_cast<std::size_t>(n) % client.items.size();
                    checked = !checked;
                    r = c.Patch("/api/v1/lists/" + client.list + "/items/" + client.items[k], auth,
                                Json{{"checked", checked}, {"version", client.versions[k]}}.dump(),
                                "application/json");
                    // The next update of this item must send the version the service gave last;
                    // after a failure the known one stays.
                    if (r && r->status == 200) client.versions[k] = Json::parse(r->body)["version"];
                } else if (kind == 8) {
                    r = c.Get("/api/v1/lists/" + client.list + "/items", auth);
                } else {
                    r = c.Get("/api/v1/me", auth);
                }
                if (!r || r->status >= 400) ++failures;
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                mine.push_back(ms);
                // The fetches of the items and of the account, kinds 8 and 9, go into the overall
                // figures alone.
                if (kind < 6) mySyncs.push_back(ms);
                else if (kind < 8) myUpdates.push_back(ms);
            }
            const std::lock_guard hold(lock);
            all.insert(all.end(), mine.begin(), mine.end());
            syncs.insert(syncs.end(), mySyncs.begin(), mySyncs.end());
            updates.insert(updates.end(), myUpdates.begin(), myUpdates.end());
        });
    }
    for (auto& t : threads) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // The order and widths of the columns must match the head line that main() prints. CPU time is
    // given per request: 12 s over 60,000 requests give 200 microseconds.
    std::printf("%-28s %9.0f %8.2f %8.2f %10.2f %10.2f %10.2f %8.2f %6d\n", name,
                static_cast<double>(all.size()) / elapsed, percentile(all, 0.5), percentile(all, 0.99),
                percentile(syncs, 0.5), percentile(updates, 0.5), percentile(updates, 0.99),
                (cpuSeconds() - cpu) * 1e6 / static_cast<double>(all.size()), failures.load());
    // Shows each row as soon as it is ready, also when the output goes to a file.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, and max() raises that to 1 second; without an
    // argument it is 5.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("%-28s %9s %8s %8s %10s %10s %10s %8s %6s\n", "storage", "req/s", "p50 ms", "p99 ms",
                "sync p50", "update p50", "update p99", "cpu us", "fails");
    {
        // The process id keeps runs at the same time from sharing a directory.
        const auto directory = std::filesystem::temp_directory_path() / ("pantrix-storage-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory);
        {
            // The inner block ends the service before its directory is removed below.
            Instance one((directory / "bench.db").string());
            mixedLoad("SQLite, one instance", {one.port}, seconds);
        }
        std::filesystem::remove_all(directory);
    }
    if (!std::getenv("PANTRIX_TEST_POSTGRES_URL")) {
        std::printf("(PANTRIX_TEST_POSTGRES_URL is not set: PostgreSQL not measured)\n");
        return 0;
    }
    ::setenv("PANTRIX_TEST_STORAGE", "postgres", 1);
    {
        // Declared before the instance and so destroyed after it: the service has stopped when the
        // storage goes.
        TestStorage storage("");
        Instance one(storage.location());
        mixedLoad("PostgreSQL, one instance", {one.port}, seconds);
    }
    {
        TestStorage storage("");
        Instance one(storage.location());
        // The same location as the first, so both work on one database while each has its own
        // port.
        Instance two(storage.location());
        mixedLoad("PostgreSQL, two instances", {one.port, two.port}, seconds);
    }
    return 0;
}
