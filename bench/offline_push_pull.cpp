// The sync engine's own cost: merging a full answer of 10,000 items over 20
// lists, and pushing 1,000 queued operations to a service that answers at once.
// The cache store keeps nothing, so a run pays for building its snapshots but
// not for writing them.
#include "vantrel_pantrix/features/offline/offline_sync.h"

#include "vantrel_core/platform/clock.h"
#include "vantrel_core/platform/random_source.h"
#include "vantrel_pantrix/features/lists/list_repository.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <benchmark/benchmark.h>

namespace {

constexpr int listCount = 20;
constexpr int itemsPerList = 500;
constexpr int opCount = 1000;

class DiscardingCacheStore final : public CacheStore {
public:
    QCoro::Task<std::optional<CacheSnapshot>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<> write(QString, CacheSnapshot) override { co_return; }
    QCoro::Task<> clear() override { co_return; }
};

/// Answers every call at once: a full answer for a pull, the updated item for an update.
class InstantService final : public ListRepository {
public:
    InstantService() : ListRepository(nullptr) {}
    SyncChanges answer;

    QCoro::Task<SyncChanges> fetchChanges(std::optional<qint64>) override
    {
        SyncChanges copy = answer; // the engine's own work starts after this
        co_return copy;
    }
    QCoro::Task<ListItem> updateItem(QString listId, QString itemId, std::optional<bool> checked, std::optional<QString>,
                                     std::optional<QString>, std::optional<ItemPlacement>, qint64 version) override
    {
        ListItem item{.id = itemId, .listId = listId, .name = "Item", .checked = checked.value_or(false),
                      .version = version + 1};
        co_return item;
    }
};

class BenchSync final : public OfflineSync {
public:
    using OfflineSync::OfflineSync;
    void load(const CacheSnapshot& snapshot) { applyState(snapshot); }
    QCoro::Task<bool> pullOnce() { return pullChanges(); }
    QCoro::Task<bool> pushOnce() { return pushOutbox(); }
};

/// Runs a task to its end.
bool finish(QCoro::Task<bool> task)
{
    bool result = false;
    bool done = false;
    [](QCoro::Task<bool> t, bool& r, bool& d) -> QCoro::Task<> {
        r = co_await t;
        d = true;
    }(std::move(task), result, done);
    while (!done) // cache writes complete on the event loop
        QCoreApplication::processEvents();
    return result;
}

SyncChanges fullAnswer()
{
    SyncChanges c;
    c.version = 1;
    c.full = true;
    int id = 1000;
    for (int l = 1; l <= listCount; ++l) {
        const QString listId = QString::number(l);
        c.lists.push_back(ShoppingList{listId, "List " + listId, "owner", 1});
        for (int s = 0; s < 5; ++s) {
            const QString storeId = QString::number(id++);
            c.stores.push_back(Store{storeId, "Store", 1, listId});
            for (int k = 0; k < 4; ++k)
                c.sections.push_back(Section{QString::number(id++), storeId, "Section", 1, listId});
        }
    }
    // Items arrive in the service's order, not grouped by list.
    for (int i = 0; i < listCount * itemsPerList; ++i) {
        const QString listId = QString::number(i % listCount + 1);
        c.items.push_back(ListItem{.id = QString::number(100000 + (i * 7919) % 50000), .listId = listId,
                                   .name = "Item " + QString::number(i), .checked = i % 3 == 0, .version = 2});
    }
    return c;
}

struct Setup {
    SystemClock clock;
    SystemRandomSource random;
    std::shared_ptr<InstantService> service = std::make_shared<InstantService>();
    std::shared_ptr<BenchSync> engine = std::make_shared<BenchSync>(
        "u1", service, std::make_shared<DiscardingCacheStore>(), std::chrono::milliseconds(0), clock, random);
};

void BM_PullAndMergeFullAnswer(benchmark::State& state)
{
    Setup setup;
    setup.service->answer = fullAnswer();
    setup.engine->load(CacheSnapshot{});
    finish(setup.engine->pullOnce()); // a copy is held, as on every pull but the first
    for (auto _ : state)
        benchmark::DoNotOptimize(finish(setup.engine->pullOnce()));
    state.SetItemsProcessed(state.iterations() * listCount * itemsPerList);
    state.counters["lists"] = double(setup.engine->lists().size());
}
BENCHMARK(BM_PullAndMergeFullAnswer)->Unit(benchmark::kMillisecond);

void BM_PushQueuedOperations(benchmark::State& state)
{
    Setup setup;
    CacheSnapshot s;
    s.lists = {ShoppingList{"1", "Week", "owner", 1}};
    auto& items = s.items["1"];
    for (int i = 0; i < opCount; ++i) {
        items.push_back(ListItem{.id = QString::number(1000 + i), .listId = "1", .name = "Item", .version = 1});
        auto op = std::make_shared<UpdateItemOp>("1", setup.clock.now(), QString::number(1000 + i), 1);
        op->checked = true;
        s.ops.push_back(op);
    }
    for (auto _ : state) {
        state.PauseTiming();
        setup.engine->load(s);
        state.ResumeTiming();
        if (!finish(setup.engine->pushOnce()))
            state.SkipWithError("the outbox was not drained");
    }
    state.counters["ops_per_second"] =
        benchmark::Counter(double(state.iterations()) * opCount, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PushQueuedOperations)->Unit(benchmark::kMillisecond);

} // namespace
