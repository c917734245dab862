// The engine and model work of one edit on the list screen, without views: the
// screen's call from the command through the regrouping and the models' update.
// A list of N items (half unchecked, at most 1,000, the rest checked within the
// last ten hours) in 20 stores with 10 sections each. Each benchmark times one
// kind of edit; what it changed is put back untimed. The snapshot of an edit is
// due 250 ms later, as in the app, and never written here (no event loop runs).
//
// Usage: bench_list_screen_edits [--benchmark_filter=CheckOff/2000]
#include "support/loaded_engine.h"
#include "support/big_list.h"
#include "vantrel_core/collapsed_groups.h"
#include "vantrel_core/platform/clock.h"
#include "vantrel_core/platform/memory_preferences_store.h"
#include "vantrel_core/platform/random_source.h"
#include "vantrel_core/snack_bar.h"
#include "vantrel_pantrix/core/section_order_store.h"
#include "vantrel_pantrix/features/items/screen/list_screen.h"
#include "vantrel_pantrix/features/offline/cache_store.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString listId = QStringLiteral("1");

struct Screen : LoadedEngine {
    ListScreenState state;

    explicit Screen(int total)
    {
        engine->load(bigListSnapshot(listId, "owner", total, clock.now()));
        ListScreenState::Services services;
        services.sync = engine;
        services.collapsed = std::make_shared<CollapsedGroups>(std::make_shared<CollapsedGroupsStore>());
        services.order = std::make_shared<SectionOrder>(std::make_shared<SectionOrderStore>());
        services.clock = std::make_shared<SystemClock>();
        state.setServices(services);
        state.setListId(listId);
        // One below the limit, so that an add or an uncheck is allowed.
        if (const int unchecked = std::min(maxUncheckedItems, total / 2); unchecked == maxUncheckedItems)
            engine->setChecked(listId, *state.findItem(QString::number(10000 + unchecked - 1)), true);
    }

    /// The first item of the first block of the first store group.
    ListItem top() const { return state.model()->storeGroups()->blocksAt(0)->itemsAt(0)->itemAt(0); }
    QString storeAt(int group) const { return state.model()->storeGroups()->groupAt(group).store.id; }
};

void CheckOff(benchmark::State& bench)
{
    Screen screen(int(bench.range(0)));
    for (auto _ : bench) {
        bench.PauseTiming();
        const QString id = screen.top().id;
        bench.ResumeTiming();
        screen.state.toggleItem(id);
        bench.PauseTiming();
        screen.state.toggleItem(id);
        bench.ResumeTiming();
    }
}

void Uncheck(benchmark::State& bench)
{
    Screen screen(int(bench.range(0)));
    for (auto _ : bench) {
        bench.PauseTiming();
        const QString id = screen.top().id;
        screen.state.toggleItem(id);
        bench.ResumeTiming();
        screen.state.toggleItem(id);
    }
}

void Add(benchmark::State& bench)
{
    Screen screen(int(bench.range(0)));
    AddFieldModel* field = screen.state.addField();
    int n = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        field->setFocused(true);
        const QString name = QStringLiteral("Zephyr %1").arg(n++);
        field->setText(name);
        bench.ResumeTiming();
        field->submit();
        bench.PauseTiming();
        for (const ListItem& item : screen.engine->itemsFor(listId))
            if (item.name == name)
                screen.engine->deleteItem(listId, item);
        field->setFocused(false);
        bench.ResumeTiming();
    }
}

void DragToStore(benchmark::State& bench)
{
    Screen screen(int(bench.range(0)));
    for (auto _ : bench) {
        bench.PauseTiming();
        const ListItem item = screen.top();
        const QString other = screen.storeAt(1);
        bench.ResumeTiming();
        screen.state.dropOnStore(other, QVariant::fromValue(item));
        bench.PauseTiming();
        screen.state.notices()->triggerAction();
        bench.ResumeTiming();
    }
}

void Delete(benchmark::State& bench)
{
    Screen screen(int(bench.range(0)));
    for (auto _ : bench) {
        bench.PauseTiming();
        const QString id = screen.top().id;
        bench.ResumeTiming();
        screen.state.deleteItem(id);
        bench.PauseTiming();
        screen.state.notices()->triggerAction();
        bench.ResumeTiming();
    }
}

void Undo(benchmark::State& bench)
{
    Screen screen(int(bench.range(0)));
    for (auto _ : bench) {
        bench.PauseTiming();
        screen.state.deleteItem(screen.top().id);
        bench.ResumeTiming();
        screen.state.notices()->triggerAction();
    }
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(100)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMicrosecond)->Iterations(100);
}

BENCHMARK(CheckOff)->Apply(sizes);
BENCHMARK(Uncheck)->Apply(sizes);
BENCHMARK(Add)->Apply(sizes);
BENCHMARK(DragToStore)->Apply(sizes);
BENCHMARK(Delete)->Apply(sizes);
BENCHMARK(Undo)->Apply(sizes);

} // namespace
