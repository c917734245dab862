// Throughput and latency of the list service on loopback: item updates from
// one and from eight concurrent clients, a mixed load of 50 clients, 100
// clients at once, and a full sync of a person with 20 lists and 10,000 items.

#include "server/list_service.h"
#include "server/passwords.h"
#include "server/request_reading.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <sys/resource.h>
#include <mutex>
#include <thread>

using namespace pantrix::server;
using Json = nlohmann::json;

namespace {

// Both the largest thread count of BM_ItemUpdate and the number of items made for it: a thread's
// index picks its item, so there must be an item for every thread.
constexpr int maxThreads = 8;

// The one service that the benchmarks in this program talk to, on its own thread and with its
// database in a new temporary directory. main() builds it and points environment at it; the
// fixtures then fill it through client(), signUp() and call().
class Environment {
public:
    Environment() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pantrix-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary directory");
        directory = pattern;
        ServiceConfig config;
        config.databasePath = (directory / "bench.db").string();
        config.passwordHashing = PasswordHashing::fastForTests();  // only sign-up cost; not measured
        service = std::make_unique<ListService>(config);
        // Port 0 lets the system choose a free port. Binding before the thread starts means that
        // port is set by the time the constructor returns.
        port = service->bind("127.0.0.1", 0);
        serving = std::thread([this] { service->listen(); });
    }

    ~Environment() {
        // The join waits until the thread has left listen(); only then may the service be freed
        // and its database directory be removed. A std::thread destroyed without the join would
        // end the program.
        service->stop();
        serving.join();
        service.reset();
        std::filesystem::remove_all(directory);
    }

    // Each caller gets a client, and so a connection, of its own. Keep-alive saves a new
    // connection per request, and without TCP_NODELAY small packets could be held back and spoil
    // the latencies.
    std::unique_ptr<httplib::Client> client() const {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
        c->set_keep_alive(true);
        c->set_tcp_nodelay(true);
        return c;
    }

    // Sends one request with the token and returns the parsed answer, or null JSON for an empty
    // one. A method other than POST and PATCH goes out as GET, and its body is ignored. No answer
    // or a status from 400 up throws, so a failed step stops the building of a fixture.
    Json call(httplib::Client& c, const char* method, const std::string& path, const Json& body,
              const std::string& token) const {
        const httplib::Headers headers{{"Authorization", "Bearer " + token}};
        httplib::Result r{nullptr, httplib::Error::Unknown};
        const std::string method_ = method;
        if (method_ == "POST") r = c.Post(path, headers, body.dump(), "application/json");
        else if (method_ == "PATCH") r = c.Patch(path, headers, body.dump(), "application/json");
        else r = c.Get(path, headers);
        if (!r || r->status >= 400)
            throw std::runtime_error(method_ + " " + path + " failed: " + (r ? r->body : "no answer"));
        return r->body.empty() ? Json() : Json::parse(r->body);
    }

    std::string signUp(const std::string& email) const {
        auto c = client();
        const auto r = c->Post("/api/v1/auth/register",
                               Json{{"email", email}, {"password", "benchmark password"}}.dump(),
                               "application/json");
        return Json::parse(r->body)["token"];
    }

    std::filesystem::path directory;
    std::unique_ptr<ListService> service;
    int port = 0;
    std::thread serving;
};

// Set by main() just before the benchmarks run and null outside that time. The BENCHMARK
// registrations run before main(), so code that needs the service must sit inside a benchmark or a
// fixture it calls.
Environment* environment = nullptr;

// CPU time of the whole process (client and service threads), in
// microseconds: on a busy machine it says more than the wall time.
double processCpuMicros() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 + usage.ru_utime.tv_usec +
           usage.ru_stime.tv_usec;
}

// startMicros must come from processCpuMicros() before the loop. The figure already covers the
// whole process, and the library adds up the counters of all threads, so only thread 0 sets it.
// iterations() counts one thread's passes: 1,000 passes in each of 8 threads divide the time by
// 8,000.
void reportProcessCpu(benchmark::State& state, double startMicros) {
    if (state.thread_index() != 0) return;
    state.counters["process_cpu_us"] = benchmark::Counter(
        (processCpuMicros() - startMicros) / static_cast<double>(state.iterations() * state.threads()));
}

// One item per client thread, so that concurrent updates never conflict.
struct UpdateFixture {
    std::string token;
    std::string list;
    std::vector<std::string> items;
    // versions[i] is the last known version of items[i]. Only thread i writes it during a run, and
    // the vector keeps its size once built, so no lock is needed. It lives on between runs, as the
    // next run must continue from the version the last one left.
    std::vector<std::int64_t> versions;
};

// Eight threads can arrive here together; call_once lets one build the fixture while the others
// wait. It is built on first use because it needs the running service.
UpdateFixture& updateFixture() {
    static UpdateFixture fixture;
    static std::once_flag once;
    std::call_once(once, [] {
        fixture.token = environment->signUp("updates@example.org");
        auto c = environment->client();
        fixture.list = environment->call(*c, "POST", "/api/v1/lists", {{"name", "Updates"}},
                                         fixture.token)["id"];
        for (int i = 0; i < maxThreads; ++i) {
            const auto item = environment->call(
                *c, "POST", "/api/v1/lists/" + fixture.list + "/items",
                {{"name", "Item " + std::to_string(i)}, {"clientId", "u" + std::to_string(i)}},
                fixture.token);
            fixture.items.push_back(item["id"]);
            fixture.versions.push_back(item["version"]);
        }
    });
    return fixture;
}

void BM_ItemUpdate(benchmark::State& state) {
    auto& fixture = updateFixture();
    const auto index = static_cast<std::size_t>(state.thread_index());
    auto c = environment->client();
    const auto path = "/api/v1/lists/" + fixture.list + "/items/" + fixture.items[index];
    bool checked = false;
    const auto cpu = processCpuMicros();
    for (auto _ : state) {
        checked = !checked;
        // Sends the version known to this thread and keeps the one in the answer for its next
        // request. An update refused with an error status would make call() throw.
        const auto item = environment->call(
            *c, "PATCH", path, {{"checked", checked}, {"version", fixture.versions[index]}}, fixture.token);
        fixture.versions[index] = item["version"];
    }
    state.SetItemsProcessed(state.iterations());
    reportProcessCpu(state, cpu);
}
BENCHMARK(BM_ItemUpdate)->Threads(1)->Threads(maxThreads)->UseRealTime()->MinTime(2.0);

// 20 lists of 500 items, 5 stores with 2 sections each per list; a fifth
// of the items checked off and filed under a store.
const std::string& syncToken() {
    static std::string token;
    static std::once_flag once;
    std::call_once(once, [] {
        token = environment->signUp("sync@example.org");
        auto c = environment->client();
        for (int l = 0; l < 20; ++l) {
            const std::string list = environment->call(
                *c, "POST", "/api/v1/lists", {{"name", "List " + std::to_string(l)}}, token)["id"];
            const auto base = "/api/v1/lists/" + list;
            std::vector<std::string> stores;
            for (int s = 0; s < 5; ++s) {
                const std::string store = environment->call(
                    *c, "POST", base + "/stores",
                    {{"name", "Store " + std::to_string(s)}, {"clientId", "s" + std::to_string(s)}},
                    token)["id"];
                stores.push_back(store);
                for (int x = 0; x < 2; ++x)
                    environment->call(*c, "POST", base + "/sections",
                                      {{"storeId", store}, {"name", "Aisle " + std::to_string(x)},
                                       {"clientId", "x" + std::to_string(s * 2 + x)}},
                                      token);
            }
            for (int i = 0; i < 500; ++i) {
                const auto item = environment->call(
                    *c, "POST", base + "/items",
                    {{"name", "Item " + std::to_string(i)}, {"clientId", "i" + std::to_string(i)}}, token);
                // Items 0, 5, 10 and so on, 100 per list. (i / 5) % 5 deals them out to the five
                // stores in turn: item 35 goes to store 2 and item 45 to store 4. The update
                // states version 1 for an item just created; if the service refused it, call()
                // would throw.
                if (i % 5 == 0)
                    environment->call(*c, "PATCH", base + "/items/" + item["id"].get<std::string>(),
                                      {{"checked", true},
                                       {"notes", "two of them"},
                                       {"placement", {{"storeId", stores[(i / 5) % 5]},
                                                      {"sectionId", nullptr}}},
                                       {"version", 1}},
                                      token);
            }
        }
    });
    return token;
}

void BM_FullSync(benchmark::State& state) {
    const auto& token = syncToken();
    auto c = environment->client();
    std::size_t items = 0;
    std::size_t bytes = 0;
    const auto cpu = processCpuMicros();
    for (auto _ : state) {
        const auto r = c->Get("/api/v1/sync", {{"Authorization", "Bearer " + token}});
        // r is empty when no answer came, so it is tested before its status. After SkipWithError
        // the loop must be left by hand, as the library does not do it.
        if (!r || r->status != 200) {
            state.SkipWithError("sync failed");
            break;
        }
        bytes = r->body.size();
        benchmark::DoNotOptimize(bytes);
        if (items == 0) items = Json::parse(r->body)["items"].size();
    }
    state.counters["items"] = static_cast<double>(items);
    state.counters["bytes"] = static_cast<double>(bytes);
    reportProcessCpu(state, cpu);
    // The same answer as it crosses the wire to a client that accepts gzip.
    c->set_decompress(false);
    const auto packed = c->Get("/api/v1/sync", {{"Authorization", "Bearer " + token}, {"Accept-Encoding", "gzip"}});
    if (packed) state.counters["gzip_bytes"] = static_cast<double>(packed->body.size());
}
BENCHMARK(BM_FullSync)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_IncrementalSyncWithNoChange(benchmark::State& state) {
    const auto& token = syncToken();
    auto c = environment->client();
    const httplib::Headers auth{{"Authorization", "Bearer " + token}};
    // One full sync tells the current version. No benchmark here changes this account after it is
    // set up, so every request with that version asks for changes where there are none.
    const auto version = Json::parse(c->Get("/api/v1/sync", auth)->body)["version"].get<std::int64_t>();
    const auto path = "/api/v1/sync?version=" + std::to_string(version);
    for (auto _ : state) {
        const auto r = c->Get(path, auth);
        benchmark::DoNotOptimize(r->body.size());
    }
}
BENCHMARK(BM_IncrementalSyncWithNoChange)->Unit(benchmark::kMicrosecond)->UseRealTime();

// 50 people, each on one keep-alive connection with a list of 20 items of
// their own, send as fast as they get answers: of every ten requests six are
// incremental syncs, two item updates, one a fetch of the items and one of
// the account. Reported: requests per second over all clients, and the
// 50th and 99th percentile of the time from sending to the whole answer.
struct MixedClient {
    std::string token;
    std::string list;
    std::vector<std::string> items;
    std::vector<std::int64_t> versions;
    // Read once, after the client's items are made, and not moved on by the load: each incremental
    // sync asks for what has changed since then.
    std::int64_t syncVersion = 0;
};

// Sets up 50 accounts with 23 requests each, on first use. Three benchmarks share them, so the
// item versions kept here must stay in step with the service from one load to the next.
std::vector<MixedClient>& mixedClients() {
    static std::vector<MixedClient> clients;
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i < 50; ++i) {
            MixedClient client;
            client.token = environment->signUp("mixed" + std::to_string(i) + "@example.org");
            auto c = environment->client();
            client.list = environment->call(*c, "POST", "/api/v1/lists", {{"name", "Weekly"}}, client.token)["id"];
            for (int k = 0; k < 20; ++k) {
                const auto item = environment->call(
                    *c, "POST", "/api/v1/lists/" + client.list + "/items",
                    {{"name", "Item " + std::to_string(k)}, {"clientId", "m" + std::to_string(k)}}, client.token);
                client.items.push_back(item["id"]);
                client.versions.push_back(item["version"]);
            }
            client.syncVersion = environment->call(*c, "GET", "/api/v1/sync", {}, client.token)["version"];
            clients.push_back(std::move(client));
        }
    });
    return clients;
}

// Sorts the caller's vector in place and picks the value at index p * size, held to the last
// index. Of 10, 20, 30 and 40, p 0.50 picks index 2, so 30; p 0.99 picks index 3, so 40. An empty
// vector gives 0.
double percentile(std::vector<double>& values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

void runMixedLoad(benchmark::State& state) {
    auto& clients = mixedClients();
    using Clock = std::chrono::steady_clock;
    const auto duration = std::chrono::seconds(3);
    {
        std::mutex lock;
        std::vector<double> latencies;
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        const auto start = Clock::now();
        for (auto& client : clients) {
            // client refers to the element in the static vector, which is not resized during the
            // load, so the reference stays good when the loop moves on. Each thread touches just
            // its own element and needs no lock for it.
            threads.emplace_back([&] {
                auto c = environment->client();
                c->set_read_timeout(std::chrono::seconds(30));
                const httplib::Headers auth{{"Authorization", "Bearer " + client.token}};
                std::vector<double> mine;
                bool checked = false;
                // The time is checked before sending, so a request under way when the three
                // seconds end is still awaited and counted.
                for (int n = 0; Clock::now() - start < duration; ++n) {
                    const auto sent = Clock::now();
                    httplib::Result r{nullptr, httplib::Error::Unknown};
                    const int kind = n % 10;
                    if (kind < 6) {
                        r = c->Get("/api/v1/sync?version=" + std::to_string(client.syncVersion), auth);
                    } else if (kind < 8) {
                        // n ends in 6 or 7 here, so with 20 items k takes the values 6, 7, 16 and
                        // 17.
                        const auto k = static_cast<std::size_t>(n) % client.items.size();
                        checked = !checked;
                        r = c->Patch("/api/v1/lists/" + client.list + "/items/" + client.items[k], auth,
                                     Json{{"checked", checked}, {"version", client.versions[k]}}.dump(),
                                     "application/json");
                        if (r && r->status == 200) client.versions[k] = Json::parse(r->body)["version"];
                    } else if (kind == 8) {
                        r = c->Get("/api/v1/lists/" + client.list + "/items", auth);
                    } else {
                        r = c->Get("/api/v1/me", auth);
                    }
                    // A failed request still goes into the latencies and the requests per second.
                    if (!r || r->status >= 400) ++failures;
                    mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                }
                // Each thread gathers its own times and hands them over once at the end, so that
                // waiting for the lock does not slow the requests.
                const std::lock_guard hold(lock);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
            });
        }
        for (auto& t : threads) t.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["requests_per_s"] = static_cast<double>(latencies.size()) / seconds;
        state.counters["p50_ms"] = percentile(latencies, 0.50);
        state.counters["p99_ms"] = percentile(latencies, 0.99);
        state.counters["failures"] = failures.load();
    }
}

void BM_MixedLoad50Clients(benchmark::State& state) {
    for (auto _ : state) runMixedLoad(state);
}
// One pass already lasts a fixed three seconds and sets its own counters, so the library is not to
// repeat it. The result is in the counters rather than in the time per pass.
BENCHMARK(BM_MixedLoad50Clients)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The line reads like "VmRSS:   51200 kB". Past the six characters of the label, std::stol
    // skips the blanks and stops at the unit, giving 51200. Where the file or the line is missing
    // the result is 0.
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Connections that each hold a live-updates request open, for an account
// that the mixed load never touches, so that none of them is answered.
class WaitingConnections {
public:
    WaitingConnections(int count, const std::string& token, std::int64_t version) {
        // Written by hand to plain sockets, so that 5,000 connections need neither a thread nor a
        // client object each on this side. The empty line at the end completes the request.
        const std::string request = "GET /api/v1/sync/wait?version=" + std::to_string(version) +
                                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
                                    "\r\n\r\n";
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(environment->port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < count; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            if (fd < 0) throw std::runtime_error("no socket for a waiting connection");
            // MSG_NOSIGNAL turns a connection closed by the other side into an error here;
            // otherwise SIGPIPE would end the process. A request sent only in part counts as a
            // failure too, since its rest is never sent.
            if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
                close(fd);
                throw std::runtime_error("a waiting connection could not be opened");
            }
            sockets.push_back(fd);
        }
    }
    ~WaitingConnections() {
        for (const int fd : sockets) close(fd);
    }
    WaitingConnections(const WaitingConnections&) = delete;
    WaitingConnections& operator=(const WaitingConnections&) = delete;

private:
    std::vector<int> sockets;
};

// The mixed load again while 5,000 other connections each hold a
// live-updates request open. Reported besides the load's figures: how many
// requests the service had waiting, and the resident memory they took.
void BM_MixedLoad50ClientsWith5000Waiting(benchmark::State& state) {
    // Builds the shared clients now, so that their memory and time do not fall into the measured
    // pass.
    mixedClients();
    const auto token = environment->signUp("waiting@example.org");
    auto c = environment->client();
    const std::int64_t version = environment->call(*c, "GET", "/api/v1/sync", {}, token)["version"];
    for (auto _ : state) {
        const long before = residentKilobytes();
        // Lives to the end of the pass, so the connections stay open while the mixed load runs.
        WaitingConnections waiting(5000, token, version);
        // The service takes the requests in on its own side, so this waits for them, at most 200
        // times 25 ms, about 5 s. The load then starts with however many are waiting, and the
        // counter tells the number.
        for (int i = 0; i < 200 && environment->service->waitingRequests() < 5000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        state.counters["waiting"] = static_cast<double>(environment->service->waitingRequests());
        state.counters["waiting_rss_mb"] = static_cast<double>(residentKilobytes() - before) / 1024.0;
        runMixedLoad(state);
    }
}
BENCHMARK(BM_MixedLoad50ClientsWith5000Waiting)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// 100 clients open their connections at once and each asks until every one
// of them has had an answer (or its request fails or times out after 8 s).
// Reported: how many were served.
void BM_HundredClientsAtOnce(benchmark::State& state) {
    auto& clients = mixedClients();
    for (auto _ : state) {
        std::atomic<int> served{0};
        std::atomic<int> requests{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 100; ++i) {
            threads.emplace_back([&, i] {
                // 100 threads share 50 accounts: threads 3 and 53 fetch the same list, each over
                // its own connection.
                const auto& client = clients[static_cast<std::size_t>(i) % clients.size()];
                auto c = environment->client();
                c->set_read_timeout(std::chrono::seconds(8));
                c->set_connection_timeout(std::chrono::seconds(8));
                const httplib::Headers auth{{"Authorization", "Bearer " + client.token}};
                bool answered = false;
                while (served < 100) {
                    const auto r = c->Get("/api/v1/lists/" + client.list + "/items", auth);
                    ++requests;
                    if (!r || r->status != 200) break;
                    // A client counts as served once, at its first answer, however often it asks
                    // afterwards.
                    if (!answered) {
                        answered = true;
                        ++served;
                    }
                }
            });
        }
        for (auto& t : threads) t.join();
        state.counters["clients_served"] = served.load();
        state.counters["requests"] = requests.load();
    }
}
BENCHMARK(BM_HundredClientsAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// What gzip at level 1 costs for the full sync answer of 10,000 items.
void BM_GzipFullSyncAnswer(benchmark::State& state) {
    const auto& token = syncToken();
    auto c = environment->client();
    c->set_decompress(false);
    const auto r = c->Get("/api/v1/sync", {{"Authorization", "Bearer " + token}});
    std::size_t packed = 0;
    for (auto _ : state) packed = gzipCompress(r->body).size();
    state.counters["bytes"] = static_cast<double>(r->body.size());
    state.counters["gzip_bytes"] = static_cast<double>(packed);
}
BENCHMARK(BM_GzipFullSyncAnswer)->Unit(benchmark::kMillisecond);

// What one sign-up or login costs the service at the production setting.
void BM_PasswordHashInteractive(benchmark::State& state) {
    // The service of this program hashes with the fast test setting, so the cost of the
    // interactive one shows up in this benchmark alone.
    for (auto _ : state) benchmark::DoNotOptimize(hashPassword("correct horse", PasswordHashing::interactive()));
}
BENCHMARK(BM_PasswordHashInteractive)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize() removes the arguments it knows; what is left is an error, found before a
    // service is started.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Environment env;
    environment = &env;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    environment = nullptr;
    return 0;
}
