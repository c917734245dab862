// Encoding and decoding a large cache snapshot: 5 lists with 2,000 items, 100 stores,
// 300 sections and 200 queued operations.
#include "vantrel_pantrix/features/offline/cache_snapshot.h"

#include <benchmark/benchmark.h>

namespace {

// Builds the input for both benchmarks from loop counters and one fixed base time, so every run
// encodes and decodes the same data. storeNo and sectionNo run on across the lists and keep the
// ids unique: the second list gets stores 1020 to 1039 and sections 5060 to 5119.
CacheSnapshot bigSnapshot()
{
    const UtcTime base = UtcTime::fromMicros(1'767'225'600'123'456);
    CacheSnapshot s;
    s.owner = QString("1042");
    int storeNo = 0;
    int sectionNo = 0;
    for (int l = 0; l < 5; ++l) {
        const QString listId = QString::number(100 + l);
        s.lists.push_back(ShoppingList{listId, QString("List %1").arg(l), "owner", 10 + l});
        auto& stores = s.stores[listId];
        auto& sections = s.sections[listId];
        for (int k = 0; k < 20; ++k) {
            // The id takes storeNo before the increment and the name takes it after, so store 1000
            // is called "Store 1".
            const QString storeId = QString::number(1000 + storeNo++);
            stores.push_back(Store{storeId, QString("Store %1").arg(storeNo), 3, listId});
            for (int m = 0; m < 3; ++m) {
                sections.push_back(Section{QString::number(5000 + sectionNo), storeId,
                                           QString("Section %1").arg(sectionNo), 2, listId});
                ++sectionNo;
            }
        }
        auto& items = s.items[listId];
        for (int i = 0; i < 400; ++i) {
            const int n = l * 400 + i;
            // The sections must be filled before this loop, as the remainder needs a size above
            // zero. Each list has 60, so item 61 comes back to the second one. Taking the store
            // from the section keeps the two ids of an item in agreement.
            const Section& section = sections[size_t(i % sections.size())];
            const bool checked = i % 2 == 1;
            // The optional fields are set for some items and left out for others, so both forms
            // are encoded. Item 10 of a list has a note but no time of checking and no place; item
            // 11 has a time and a place but no note.
            items.push_back(ListItem{
                .id = QString::number(20000 + n),
                .listId = listId,
                .name = QString("Item number %1").arg(n),
                .notes = i % 5 == 0 ? std::optional<QString>(QString("note %1").arg(n)) : std::nullopt,
                .checked = checked,
                .version = 1 + i % 7,
                .checkedAt = checked ? std::optional<UtcTime>(base + std::chrono::seconds(n)) : std::nullopt,
                .updatedAt = base + std::chrono::milliseconds(n),
                .storeId = i % 10 == 0 ? std::nullopt : std::optional<QString>(section.storeId),
                .sectionId = i % 10 == 0 ? std::nullopt : std::optional<QString>(section.id),
            });
        }
    }
    for (int o = 0; o < 200; ++o) {
        const QString listId = QString::number(100 + o % 5);
        // Steps of 1,001 microseconds change the milliseconds and the microseconds alike:
        // operation 3 is stamped 3,003 microseconds after base.
        const UtcTime at = base + std::chrono::microseconds(o * 1001);
        switch (o % 4) {
        case 0:
            // Pads to 32 hexadecimal digits: operation 20 gets thirty zeros and then 14.
            s.ops.push_back(std::make_shared<AddItemOp>(listId, at, QString("%1").arg(o, 32, 16, QChar('0')),
                                                        QString("New item %1").arg(o)));
            break;
        case 1: {
            auto op = std::make_shared<UpdateItemOp>(listId, at, QString::number(20000 + o), 3);
            op->checked = true;
            op->placement = ItemPlacement{QString("1001"), QString("5002")};
            s.ops.push_back(op);
            break;
        }
        case 2:
            s.ops.push_back(std::make_shared<RenameStoreOp>(listId, at, QString::number(1000 + o % 100), 3,
                                                            QString("Renamed %1").arg(o)));
            break;
        default:
            s.ops.push_back(std::make_shared<DeleteItemOp>(listId, at, QString::number(20000 + o), 2));
        }
    }
    return s;
}

void BM_SnapshotEncode(benchmark::State& state)
{
    const CacheSnapshot snapshot = bigSnapshot();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QString text = snapshot.encode();
        bytes = text.toUtf8().size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_SnapshotEncode)->Unit(benchmark::kMillisecond);

void BM_SnapshotDecode(benchmark::State& state)
{
    const QString text = bigSnapshot().encode();
    // A fixed time later than all times in the snapshot, so that decoding gets the same input on
    // whatever day it runs.
    const UtcTime now = UtcTime::fromMillis(1'800'000'000'000);
    for (auto _ : state) {
        CacheSnapshot back = CacheSnapshot::decode(text, now);
        benchmark::DoNotOptimize(back);
    }
    state.counters["bytes"] = double(text.toUtf8().size());
}
BENCHMARK(BM_SnapshotDecode)->Unit(benchmark::kMillisecond);

} // namespace
