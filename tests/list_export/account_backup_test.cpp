/*
 * Checks that a guest's lists survive the trip through the export file and that other input is
 * refused. The first test fills a guest OfflineSync, takes a snapshot with AccountBackup::of,
 * writes it with toFile and compares what fromFile returns with that snapshot. The second gives
 * fromFile handwritten text, where refusal means an exception.
 */
#include "vantrel_pantrix/features/transfer/account_backup.h"

#include "vantrel_pantrix/features/offline/cache_store.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"
#include "vantrel_core/platform/memory_preferences_store.h"
#include "support/counting_random.h"
#include "support/fake_clock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

void drain()
{
    // An event handled in one round can post another, so one pass may not be enough; the fixed
    // count keeps the wait bounded.
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

TEST(AccountBackup, TheFileReadsBackToTheSameListsStoresSectionsAndItems)
{
    FakeClock clock;
    CountingRandom random;
    MemoryPreferencesStore prefs;
    auto cache = std::make_shared<SharedPrefsCacheStore>(prefs, clock);
    auto sync = std::make_shared<OfflineSync>(OfflineSync::guestUserId, nullptr, cache, std::chrono::seconds(20),
                                              clock, random);
    sync->start();
    drain();
    const QString list = OfflineSync::guestListId;
    sync->createStore(list, "Aldi");
    sync->createStore(list, "Empty Store");
    const QString aldi = sync->storesFor(list).front().id;
    // The fifth field marks an item as checked, the sixth puts it in the Unknown Store. The quotes
    // in the Apples note have to survive the JSON.
    sync->addItems(list, {{"Milk", QString("2 l"), QString("Dairy"), aldi},
                          {"Bread", std::nullopt, std::nullopt, aldi},
                          {"Card", std::nullopt, std::nullopt, std::nullopt, false, true},
                          {"Apples", QString("Cox, \"crisp\""), QString("Fruit"), aldi, true}});

    const AccountBackup backup = AccountBackup::of(*sync);
    ASSERT_EQ(backup.lists.size(), 1u);
    const auto& entry = backup.lists.front();
    // Sections are listed under the store whose items use them; a store without items is kept,
    // with no sections.
    EXPECT_EQ(entry.stores, (std::vector<AccountBackup::StoreEntry>{{"Aldi", {"Dairy", "Fruit"}}, {"Empty Store", {}}}));
    ASSERT_EQ(entry.items.size(), 4u);
    EXPECT_EQ(entry.items[2].store, std::nullopt) << "Card stays in the Unknown Store";
    EXPECT_TRUE(entry.items[3].checked);
    EXPECT_EQ(entry.items[3].checkedAt, clock.now());

    const QByteArray file = backup.toFile(clock.now());
    EXPECT_TRUE(file.contains("\"format\": \"vantrel-pantrix-lists\""));
    EXPECT_EQ(AccountBackup::fromFile(file), backup);
    // Queued work runs while the sync is alive, and again after its release while the cache, prefs
    // and clock still exist.
    drain();
    sync.reset();
    drain();
}

TEST(AccountBackup, FilesThatAreNotAnExportOfThisAppAreRefused)
{
    // After the two texts that are not JSON: an array at the top, a foreign format, version 2, no
    // lists, a list without stores and items, an item without a name.
    for (const char* file : {"", "not json", "[]", "{\"format\":\"other\",\"version\":1,\"lists\":[]}",
                             "{\"format\":\"vantrel-pantrix-lists\",\"version\":2,\"lists\":[]}",
                             "{\"format\":\"vantrel-pantrix-lists\",\"version\":1}",
                             "{\"format\":\"vantrel-pantrix-lists\",\"version\":1,\"lists\":[{\"name\":\"A\"}]}",
                             "{\"format\":\"vantrel-pantrix-lists\",\"version\":1,\"lists\":[{\"name\":\"A\","
                             "\"stores\":[],\"items\":[{\"notes\":\"no name\"}]}]}"}) {
        SCOPED_TRACE(file);
        EXPECT_ANY_THROW(AccountBackup::fromFile(QByteArray(file)));
    }
    // An item needs no field but its name.
    EXPECT_NO_THROW(AccountBackup::fromFile(
        QByteArray("{\"format\":\"vantrel-pantrix-lists\",\"version\":1,\"lists\":[{\"name\":\"A\",\"stores\":[],"
                   "\"items\":[{\"name\":\"Milk\"}]}]}")));
}

} // namespace
