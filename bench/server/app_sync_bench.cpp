// A full sync of a person with 20 lists and 10,000 items as the app does
// it: the app's ApiClient and ListRepository against the list service on
// loopback, and a fresh sync engine (nothing cached) taking in the answer.
// Measured: from the engine's start until its first run is done.

#include "server/list_service.h"
#include "server/passwords.h"
#include "support/await_task.h"

#include "vantrel_core/api_client.h"
#include "vantrel_core/platform/clock.h"
#include "vantrel_core/platform/random_source.h"
#include "vantrel_core/token_store.h"
#include "vantrel_pantrix/features/lists/list_repository.h"
#include "vantrel_pantrix/features/offline/cache_store.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <thread>

using namespace pantrix::server;

namespace {

// Keeps the token in memory for an ApiClient. An empty token is read as nullopt, so a store made
// without one and a store after clear() look the same to the client.
class FixedToken final : public TokenStore {
public:
    explicit FixedToken(QString token) : m_token(std::move(token)) {}
    QCoro::Task<std::optional<QString>> read() override
    {
        std::optional<QString> token;
        if (!m_token.isEmpty())
            token = m_token;
        co_return token;
    }
    QCoro::Task<> write(QString token) override
    {
        m_token = std::move(token);
        co_return;
    }
    QCoro::Task<> clear() override
    {
        m_token.clear();
        co_return;
    }

private:
    QString m_token;
};

// Nothing cached and nothing kept: every start is a first start.
class NoCache final : public CacheStore {
public:
    QCoro::Task<std::optional<CacheSnapshot>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<> write(QString, CacheSnapshot) override { co_return; }
    QCoro::Task<> clear() override { co_return; }
};

// Runs a list service on its own thread for as long as the object lives, with its database in a
// new temporary directory. The thread holds a pointer to this object, so it must stay where it was
// built.
struct Service {
    Service()
    {
        // mkdtemp replaces the six X characters in place, so pattern holds the real path once the
        // call has succeeded.
        std::string pattern = (std::filesystem::temp_directory_path() / "pantrix-appsync-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary directory");
        directory = pattern;
        ServiceConfig config;
        config.databasePath = (directory / "bench.db").string();
        config.passwordHashing = PasswordHashing::fastForTests();
        // Lets a run set the limit for compression from outside; a value that does not start with
        // a number makes std::stoul throw.
        if (const char* above = std::getenv("PANTRIX_BENCH_COMPRESS_ABOVE"))
            config.compressAbove = std::stoul(above);
        service = std::make_unique<ListService>(config);
        // Port 0 lets the system choose a free port. The bind comes before the thread starts, so
        // the port is known here and baseUrl can be built from it.
        port = service->bind("127.0.0.1", 0);
        serving = std::thread([this] { service->listen(); });
        baseUrl = QStringLiteral("http://127.0.0.1:%1/api").arg(port);
    }
    ~Service()
    {
        // The order matters: the thread uses the service until listen() returns, so it is joined
        // before the service is freed. The directory goes last, when the service is no longer
        // there to use its database.
        service->stop();
        serving.join();
        service.reset();
        std::filesystem::remove_all(directory);
    }

    std::filesystem::path directory;
    std::unique_ptr<ListService> service;
    std::thread serving;
    int port = 0;
    QString baseUrl;
};

// GCC wants the bodies built outside the co_await expressions.
Json field(const char* key, const std::string& value)
{
    Json body = Json::object();
    body[key] = value;
    return body;
}

// Registers through a client without a token, then creates all lists and items through a second
// client that carries the new one: 1 + 20 + 10,000 requests, one after the other. baseUrl is taken
// by value, so the coroutine keeps its own copy across the suspensions.
QCoro::Task<QString> seed(QString baseUrl)
{
    auto anonymous = std::make_shared<ApiClient>(baseUrl, std::make_shared<FixedToken>(QString()));
    Json account = field("email", "sync@example.org");
    account["password"] = "benchmark password";
    const auto session = co_await anonymous->post(QStringLiteral("/v1/auth/register"), account);
    const auto token = QString::fromStdString((*session)["token"].get<std::string>());
    auto api = std::make_shared<ApiClient>(baseUrl, std::make_shared<FixedToken>(token));
    for (int l = 0; l < 20; ++l) {
        const Json listBody = field("name", "List " + std::to_string(l));
        const auto list = co_await api->post(QStringLiteral("/v1/lists"), listBody);
        const auto id = QString::fromStdString((*list)["id"].get<std::string>());
        for (int i = 0; i < 500; ++i) {
            Json item = field("name", "Item " + std::to_string(i));
            item["clientId"] = "i" + std::to_string(i);
            co_await api->post(QStringLiteral("/v1/lists/%1/items").arg(id), item);
        }
    }
    co_return token;
}

void BM_FullSyncThroughTheApp(benchmark::State& state)
{
    Service service;
    const auto token = awaitTask(seed(service.baseUrl), 600'000);
    SystemClock clock;
    SystemRandomSource random;
    std::size_t items = 0;
    for (auto _ : state) {
        // Each pass gets a new client and a new engine, since an engine that has already synced
        // would no longer start from nothing.
        auto api = std::make_shared<ApiClient>(service.baseUrl, std::make_shared<FixedToken>(token));
        auto engine = std::make_shared<OfflineSync>(QStringLiteral("1"), std::make_shared<ListRepository>(api),
                                                    std::make_shared<NoCache>(), std::chrono::seconds(20), clock,
                                                    random);
        awaitTask(engine->start(), 60'000);
        // Counting the items and taking down the engine are kept out of the time. items starts
        // again at 0 so that the counter tells what one run took in, not the sum of all.
        state.PauseTiming();
        items = 0;
        for (const auto& list : engine->lists())
            items += engine->itemsFor(list.id).size();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = double(items);
}
// The same answer fetched by the app's ApiClient alone, for comparison.
void BM_FullSyncAnswerThroughApiClient(benchmark::State& state)
{
    Service service;
    const auto token = awaitTask(seed(service.baseUrl), 600'000);
    auto api = std::make_shared<ApiClient>(service.baseUrl, std::make_shared<FixedToken>(token));
    for (auto _ : state)
        benchmark::DoNotOptimize(awaitTask(api->get(QStringLiteral("/v1/sync")), 60'000));
}
// The service works on its own thread, so wall time is measured; the CPU time of the benchmark's
// thread would miss that part.
BENCHMARK(BM_FullSyncAnswerThroughApiClient)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

BENCHMARK(BM_FullSyncThroughTheApp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
