// Recomputing what the list screen reads after one check-off: a list of 1,000
// unchecked and 1,000 checked items with 50 queued operations.
#include "support/loaded_engine.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"

#include "vantrel_core/platform/clock.h"
#include "vantrel_core/platform/memory_preferences_store.h"
#include "vantrel_core/platform/random_source.h"

#include <benchmark/benchmark.h>

namespace {

// Compares ways of reading the engine's state while 50 operations are queued. Setup loads a
// snapshot of one filled list and then queues 49 renames and one check-off through the engine's
// own methods. Each benchmark builds its own Setup outside the timed loop, and the loop only
// reads, so the queue stays the same from one iteration to the next. The first two make the same
// three list reads and differ in how they get the statistics; the last times the item read alone.
struct Setup : LoadedEngine {
    Setup() : LoadedEngine(QStringLiteral("guest"))
    {
        const UtcTime base = UtcTime::fromMillis(1'767'225'600'000);
        CacheSnapshot s;
        s.lists = {ShoppingList{"1", "Week", "owner", 1}, ShoppingList{"2", "Party", "owner", 1}};
        auto& stores = s.stores["1"];
        auto& sections = s.sections["1"];
        for (int k = 0; k < 10; ++k) {
            stores.push_back(Store{QString::number(100 + k), QString("Store %1").arg(k), 1, QString("1")});
            for (int m = 0; m < 5; ++m)
                sections.push_back(Section{QString::number(1000 + k * 5 + m), QString::number(100 + k),
                                           QString("Section %1").arg(m), 1, QString("1")});
        }
        auto& items = s.items["1"];
        for (int i = 0; i < 2000; ++i) {
            const bool checked = i >= 1000;
            // Taking the store from the section keeps the two consistent: i = 57 picks index 7,
            // which is section 1007 in store 101.
            const Section& section = sections[size_t(i % sections.size())];
            // Names repeat after 700, so Item 0 occurs at i = 0, 700 and 1400, twice unchecked and
            // once checked. Checked items get distinct times, 1,000 to 1,999 minutes after base.
            items.push_back(ListItem{.id = QString::number(10000 + i), .listId = "1",
                                     .name = QString("Item %1").arg(i % 700), .checked = checked, .version = 2,
                                     .checkedAt = checked ? std::optional<UtcTime>(base + std::chrono::minutes(i))
                                                          : std::nullopt,
                                     .updatedAt = base, .storeId = section.storeId, .sectionId = section.id});
        }
        engine->load(s);
        // Taken once before the renames, so the indexes 0, 3 and so on up to 144 refer to one
        // fixed ordering.
        auto current = engine->itemsFor("1");
        for (int i = 0; i < 49; ++i)
            engine->renameItem("1", current[size_t(i * 3)], QString("Renamed %1").arg(i));
        // Reads the items again, so the check-off starts from the state after the renames.
        engine->setChecked("1", engine->itemsFor("1")[500], true);
    }
};

void BM_RecomputeAfterCheckOff(benchmark::State& state)
{
    Setup setup;
    const auto& engine = *setup.engine;
    // Confirms that all 50 operations are still queued separately; otherwise the error keeps the
    // timed loop from running on a different load.
    if (engine.pendingCount() != 50)
        state.SkipWithError("expected 50 queued operations");
    for (auto _ : state) {
        auto items = engine.itemsFor("1");
        auto stores = engine.storesFor("1");
        auto sections = engine.sectionsFor("1");
        auto counts = engine.checkOffCounts();
        auto history = engine.checkHistory();
        auto places = engine.checkedPlaces();
        benchmark::DoNotOptimize(items);
        benchmark::DoNotOptimize(stores);
        benchmark::DoNotOptimize(sections);
        benchmark::DoNotOptimize(counts);
        benchmark::DoNotOptimize(history);
        benchmark::DoNotOptimize(places);
    }
}
BENCHMARK(BM_RecomputeAfterCheckOff)->Unit(benchmark::kMillisecond);

// One checkOffStats call stands in for the three statistics calls of BM_RecomputeAfterCheckOff.
// The list reads are identical, so the gap between the two results comes from the statistics.
void BM_RecomputeWithOneStatisticsPass(benchmark::State& state)
{
    Setup setup;
    const auto& engine = *setup.engine;
    for (auto _ : state) {
        auto items = engine.itemsFor("1");
        auto stores = engine.storesFor("1");
        auto sections = engine.sectionsFor("1");
        auto stats = engine.checkOffStats();
        benchmark::DoNotOptimize(items);
        benchmark::DoNotOptimize(stores);
        benchmark::DoNotOptimize(sections);
        benchmark::DoNotOptimize(stats);
    }
}
BENCHMARK(BM_RecomputeWithOneStatisticsPass)->Unit(benchmark::kMillisecond);

// Gives the share of itemsFor in the two benchmarks above; it reports microseconds where they
// report milliseconds.
void BM_ItemsForOnly(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state) {
        auto items = setup.engine->itemsFor("1");
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(BM_ItemsForOnly)->Unit(benchmark::kMicrosecond);

} // namespace
