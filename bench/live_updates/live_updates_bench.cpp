// How long an item added on one device takes to reach the model of another
// device of a person it is shared with: two engines, each with its own client,
// against the list service on loopback, the receiving one with live updates
// and without a sync timer. 200 adds, one after another; each is timed from
// the add command to the item in the receiving engine's projection.

#include "server/list_service.h"
#include "server/passwords.h"

#include "vantrel_core/api_client.h"
#include "vantrel_core/platform/clock.h"
#include "vantrel_core/platform/memory_credential_store.h"
#include "vantrel_core/platform/random_source.h"
#include "vantrel_core/token_store.h"
#include "vantrel_pantrix/features/lists/list_repository.h"
#include "vantrel_pantrix/features/offline/cache_store.h"
#include "vantrel_pantrix/features/offline/live_updates.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// Measures the delay from an add on Ann's engine to its appearance in Bea's. Service runs the
// server on its own thread, while both engines share the main thread and advance only while
// runUntil or finish pumps the Qt event loop. Setup signs both people up, lets Ann create and
// share a list, and only then starts Bea's device and its live updates. Each add waits until both
// sides are idle, so one sample does not include work left over from the one before.
constexpr int editCount = 200;

// Reading yields no snapshot, so an engine starts without a cached copy, and writes finish at once
// without disk time in the samples.
class DiscardingCacheStore final : public CacheStore {
public:
    QCoro::Task<std::optional<CacheSnapshot>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<> write(QString, CacheSnapshot) override { co_return; }
    QCoro::Task<> clear() override { co_return; }
};

/// Runs the event loop until `done` holds; false after 10 s without.
bool runUntil(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the deadline, so one that already holds returns true without
    // processing any events.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        // The 50 ms limit on a pass brings control back to test the condition and the deadline
        // again.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

template <typename T>
T finish(QCoro::Task<T> task)
{
    std::optional<T> result;
    // The task and the reference are parameters, not captures: parameters live in the coroutine
    // frame, while captures would die with the temporary lambda at the end of this statement.
    [](QCoro::Task<T> t, std::optional<T>& r) -> QCoro::Task<> { r = co_await t; }(std::move(task), result);
    runUntil([&] { return result.has_value(); });
    return *result;
}

// Overload resolution prefers this non-template version for a task without a value, for which
// std::optional<void> could not be formed. A flag marks the end instead.
void finish(QCoro::Task<> task)
{
    bool done = false;
    [](QCoro::Task<> t, bool& d) -> QCoro::Task<> {
        co_await t;
        d = true;
    }(std::move(task), done);
    runUntil([&] { return done; });
}

/// The list service in this process on a free loopback port.
struct Service {
    std::filesystem::path directory;
    std::unique_ptr<pantrix::server::ListService> service;
    std::thread serving;
    int port = 0;

    Service()
    {
        // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer, and the string then
        // holds the real path.
        std::string pattern = (std::filesystem::temp_directory_path() / "pantrix-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary directory");
        directory = pattern;
        pantrix::server::ServiceConfig config;
        config.databasePath = (directory / "bench.db").string();
        config.passwordHashing = pantrix::server::PasswordHashing::fastForTests();
        service = std::make_unique<pantrix::server::ListService>(config);
        // Port 0 lets the system choose a free port. Binding before the thread starts means the
        // port is known by the time baseUrl or signUp needs it.
        port = service->bind("127.0.0.1", 0);
        serving = std::thread([this] { service->listen(); });
    }
    ~Service()
    {
        service->stop();
        // The thread must have left listen() before the service is destroyed, and the directory
        // goes last because the database file lies in it.
        serving.join();
        service.reset();
        std::filesystem::remove_all(directory);
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(port); }
    std::string signUp(const std::string& email) const
    {
        httplib::Client client("127.0.0.1", port);
        const auto r = client.Post("/api/v1/auth/register",
                                   R"({"email":")" + email + R"(","password":"benchmark password"})",
                                   "application/json");
        // The searched text is 9 characters long, so adding 9 lands on the token itself: in
        // {"token":"abc"} the match is at 1, the value starts at 10 and the next quote is at 13.
        const auto at = r->body.find("\"token\":\"") + 9;
        return r->body.substr(at, r->body.find('"', at) - at);
    }
};

/// One signed-in device: its own client, repository and engine.
struct Device {
    std::shared_ptr<ListRepository> repository;
    std::shared_ptr<OfflineSync> engine;

    Device(const Service& service, const std::string& token, Clock& clock, RandomSource& random)
    {
        auto tokens = std::make_shared<SecureTokenStore>(std::make_shared<MemoryCredentialStore>());
        // The token is stored before the client that shares this store is built, and so before the
        // engine starts.
        finish(tokens->write(QString::fromStdString(token)));
        repository = std::make_shared<ListRepository>(std::make_shared<ApiClient>(service.baseUrl(), tokens));
        engine = std::make_shared<OfflineSync>(QStringLiteral("bench"), repository,
                                               std::make_shared<DiscardingCacheStore>(),
                                               std::chrono::milliseconds(0), clock, random);
        finish(engine->start());
    }
    bool has(const QString& listId, const QString& name) const
    {
        const auto items = engine->itemsFor(listId);
        // Matching by name is enough because the benchmark gives each add a name of its own.
        return std::any_of(items.begin(), items.end(), [&](const ListItem& i) { return i.name == name; });
    }
};

void BM_AddToTheOtherDevicesModel(benchmark::State& state)
{
    // Declared first and so destroyed last: the server outlives both devices and their clients.
    Service service;
    const auto annToken = service.signUp("ann@example.com");
    const auto beaToken = service.signUp("bea@example.com");
    // The engines take the clock and the random source by reference, so both are declared ahead of
    // the devices.
    SystemClock clock;
    SystemRandomSource random;
    Device ann(service, annToken, clock, random);
    const ShoppingList week = finish(ann.engine->createList(QStringLiteral("Week")));
    finish(ann.repository->shareList(week.id, QStringLiteral("bea@example.com")));
    Device bea(service, beaToken, clock, random);
    LiveUpdates live(bea.engine, bea.repository, clock, nullptr);

    std::vector<double> millis;
    for (auto _ : state) {
        millis.clear();
        // The wait checks both ends of the live connection: isWaiting is Bea's view,
        // waitingRequests the service's.
        for (int n = 0; n < editCount; ++n) {
            // Each add starts from rest: Ann's outbox empty, Bea waiting.
            if (!runUntil([&] { return ann.engine->pendingCount() == 0 && !ann.engine->isRunning()
                                       && live.isWaiting() && service.service->waitingRequests() > 0; })) {
                state.SkipWithError("the devices did not come to rest");
                return;
            }
            const QString name = QStringLiteral("Item %1-%2").arg(state.iterations()).arg(n);
            // The clock starts before addItem, so Ann's local work counts as well as the push, the
            // wake-up and Bea's update.
            const auto start = std::chrono::steady_clock::now();
            ann.engine->addItem(week.id, name);
            if (!runUntil([&] { return bea.has(week.id, name); })) {
                state.SkipWithError("an add did not arrive");
                return;
            }
            millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                                 .count());
        }
    }
    std::sort(millis.begin(), millis.end());
    state.counters["median_ms"] = millis[millis.size() / 2];
    // With 200 sorted samples the index is 198, leaving one larger value; the median above is
    // index 100, the upper of the two middle ones.
    state.counters["p99_ms"] = millis[std::min(millis.size() - 1, millis.size() * 99 / 100)];
    state.counters["max_ms"] = millis.back();
    state.counters["wake_ups"] = live.wakeUps();
    // Live updates work on Bea's engine, so they stop before it is disposed.
    live.stop();
    ann.engine->dispose();
    bea.engine->dispose();
}
// One iteration already holds all 200 adds, and its reported time includes the waits for rest; the
// counters give the time per add. Real time is used because much of the delay passes on the server
// thread or in waiting, which the main thread's CPU time would miss.
BENCHMARK(BM_AddToTheOtherDevicesModel)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
