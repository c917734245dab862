// The list screen's models over a list of 1,000 unchecked and 1,000 recently
// checked items in 20 stores with 200 sections: building them, and bringing
// them up to date after one item was checked off (grouping included).
#include "vantrel_pantrix/features/items/screen/list_screen_model.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

const UtcTime now = UtcTime::fromMillis(1'767'225'600'000);

ListProjection bigList()
{
    ListProjection p;
    p.loaded = true;
    for (int s = 0; s < 20; ++s)
        p.stores.push_back(Store{QString::number(s + 1), QStringLiteral("Store %1").arg(s), 0, "L"});
    for (int c = 0; c < 200; ++c)
        p.sections.push_back(
            Section{QString::number(1000 + c), QString::number(c % 20 + 1), QStringLiteral("Section %1").arg(c), 0, "L"});
    for (int i = 0; i < 2000; ++i) {
        ListItem item;
        item.id = QString::number(10000 + i);
        item.listId = "L";
        item.name = QStringLiteral("Item %1").arg(i);
        item.storeId = QString::number(i % 20 + 1);
        item.sectionId = QString::number(1000 + i % 200);
        if (i >= 1000) {
            item.checked = true;
            item.checkedAt = now - std::chrono::minutes(i % 600);
        }
        p.items.push_back(item);
    }
    return p;
}

void BM_OpenList(benchmark::State& state)
{
    const ListProjection p = bigList();
    for (auto _ : state) {
        ListScreenModel model;
        model.apply(groupList("L", p, SavedOrder(), CollapsedSet(), now));
        benchmark::DoNotOptimize(model.storeGroups()->count());
    }
}
BENCHMARK(BM_OpenList)->Unit(benchmark::kMillisecond);

void BM_CheckOffOne(benchmark::State& state)
{
    ListProjection p = bigList();
    ListScreenModel model;
    model.apply(groupList("L", p, SavedOrder(), CollapsedSet(), now));
    bool checked = false;
    for (auto _ : state) {
        // Check item 500 off, then (next round) back on: one row leaves a block
        // and joins the checked group, or the other way round.
        checked = !checked;
        p.items[500].checked = checked;
        p.items[500].checkedAt = checked ? std::optional<UtcTime>(now) : std::nullopt;
        model.apply(groupList("L", p, SavedOrder(), CollapsedSet(), now));
        benchmark::DoNotOptimize(model.checkedItems()->count());
    }
}
BENCHMARK(BM_CheckOffOne)->Unit(benchmark::kMillisecond);

} // namespace
