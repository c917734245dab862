// Grouping a large list and the section columns arithmetic, against the
// 16 ms frame budget of one interaction.
#include "vantrel_pantrix/core/group_keys_grouping.h"
#include "vantrel_pantrix/core/section_columns_layout.h"

#include <benchmark/benchmark.h>

namespace {

// Times two computations on fixed input: grouping a synthetic list of 2,000 items, and laying out
// fifty section heights at a width of 1400. BigList builds the projection and the saved orders
// once and leaves the collapsed set empty; the timed loop only reads them, so building them stays
// out of the figures. Check-off times are derived from this constant rather than the system clock,
// which keeps the input the same on every run.
const UtcTime now = UtcTime::fromMillis(1'767'225'600'000);

// 1,000 unchecked and 1,000 checked items (all within 24 hours) in 20 stores
// with 10 sections each; one item in ten has no section, one in fifty no store.
struct BigList {
    ListProjection projection;
    SavedOrder order;
    CollapsedSet collapsed;

    BigList()
    {
        projection.loaded = true;
        QStringList storeIds;
        for (int s = 0; s < 20; ++s) {
            const QString storeId = QString::number(100 + s);
            // Prepending makes the saved order the reverse of creation order: store 119 comes
            // first and 100 last.
            storeIds.prepend(storeId);
            projection.stores.push_back(Store{storeId, QStringLiteral("Store %1").arg(s), 1, QStringLiteral("L")});
            QStringList sectionIds;
            for (int k = 0; k < 10; ++k) {
                const QString id = QString::number(1000 + s * 10 + k);
                sectionIds.prepend(id);
                projection.sections.push_back(
                    Section{id, storeId, QStringLiteral("Section %1").arg(k), 1, QStringLiteral("L")});
            }
            order.set(storeId, sectionIds);
        }
        order.set(QStringLiteral("list:L"), storeIds);
        for (int i = 0; i < 2000; ++i) {
            ListItem item;
            item.id = QString::number(10000 + i);
            item.listId = QStringLiteral("L");
            item.name = QStringLiteral("Item %1").arg(i);
            item.version = 1;
            const int s = i % 20;
            if (i % 50 != 7)
                item.storeId = QString::number(100 + s);
            // i / 20 moves on one section after each round of the stores: i = 46 gives store 106
            // and section 1000 + 60 + 2 = 1062.
            if (i % 10 != 3)
                item.sectionId = QString::number(1000 + s * 10 + (i / 20) % 10);
            // i and s have the same parity, so stores with an odd s get only checked items and the
            // others only unchecked ones.
            item.checked = i % 2 == 1;
            // The oldest check-off is 1999 * 30 = 59,970 s back, about 16.7 hours.
            if (item.checked)
                item.checkedAt = now - std::chrono::seconds(i * 30);
            projection.items.push_back(item);
        }
        // A saved order for every block, reversed, so the saved-order path is taken.
        for (int s = 0; s < 20; ++s)
            for (int k = 0; k < 10; ++k) {
                QStringList ids;
                for (const auto& item : projection.items)
                    if (!item.checked && item.storeId == QString::number(100 + s)
                        && item.sectionId == QString::number(1000 + s * 10 + k))
                        ids.prepend(item.id);
                // Key items:100:1000 gets the ids 11800, 11600 and so on down to 10000. For an odd
                // s the list is empty, as checked items are left out.
                order.set(QStringLiteral("items:%1:%2").arg(100 + s).arg(1000 + s * 10 + k), ids);
            }
    }
};

void BM_groupList(benchmark::State& state)
{
    const BigList list;
    for (auto _ : state) {
        auto grouping = groupList(QStringLiteral("L"), list.projection, list.order, list.collapsed, now);
        benchmark::DoNotOptimize(grouping);
    }
}
BENCHMARK(BM_groupList)->Unit(benchmark::kMillisecond);

void BM_sectionColumnsLayout(benchmark::State& state)
{
    std::vector<double> heights;
    // Spreads the heights between 40 and 339 without a random source: 40, 77, 114 and so on,
    // wrapping to 73 at i = 9.
    for (int i = 0; i < 50; ++i)
        heights.push_back(40 + (i * 37) % 300);
    const SectionColumnsLayout layout;
    for (auto _ : state) {
        auto result = layout.layout(1400, heights);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_sectionColumnsLayout)->Unit(benchmark::kMicrosecond);

} // namespace
