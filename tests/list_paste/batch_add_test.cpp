/*
 * Checks how OfflineSync adds and deletes several items at once, and which store it offers as the
 * default. Each test gets a fresh guest sync over an in-memory store, a fake clock and counting
 * ids. The fixture turns the event loop after the start and around the release of the sync, so
 * queued work does not run into the next test.
 */
#include "vantrel_pantrix/features/offline/cache_store.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"
#include "vantrel_core/platform/memory_preferences_store.h"
#include "support/counting_random.h"
#include "support/fake_clock.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class BatchAdd : public ::testing::Test {
protected:
    void SetUp() override
    {
        sync = std::make_shared<OfflineSync>(OfflineSync::guestUserId, nullptr, cache, std::chrono::seconds(20), clock,
                                             random);
        sync->start();
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The engine's cache writes finish before the stores go.
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
        // Released by hand so that the loop below can run what this queues while the cache, prefs
        // and clock still exist.
        sync.reset();
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
    }
    // Gives an empty string for an item without a store, since nullopt equals no id.
    QString nameOfStore(const std::optional<QString>& id) const
    {
        for (const Store& s : sync->storesFor(list))
            if (id == s.id)
                return s.name;
        return {};
    }
    // The order matters: members are built from top to bottom, and the cache takes prefs and
    // clock.
    FakeClock clock;
    CountingRandom random;
    MemoryPreferencesStore prefs;
    std::shared_ptr<SharedPrefsCacheStore> cache = std::make_shared<SharedPrefsCacheStore>(prefs, clock);
    std::shared_ptr<OfflineSync> sync;
    const QString list = OfflineSync::guestListId;
};

TEST_F(BatchAdd, AddsEveryItemInOneChangeWithOneSectionPerNameAndOneFirstStore)
{
    // Created after SetUp has turned the loop, so it counts only the signals of addItems.
    QSignalSpy changed(sync.get(), &OfflineSync::changed);
    // The list has no store yet, so the batch creates "Grocery" for Milk and Cheese. Card's last
    // field puts it in no store. Notes are trimmed, and "dairy" joins the section "Dairy".
    const auto ids = sync->addItems(list, {{"Milk", QString(" 2 l "), QString("Dairy")},
                                           {"Cheese", std::nullopt, QString("dairy")},
                                           {"Card", std::nullopt, std::nullopt, std::nullopt, false, true}});
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(sync->storesFor(list).size(), 1u);
    EXPECT_EQ(sync->storesFor(list).front().name, "Grocery");
    ASSERT_EQ(sync->sectionsFor(list).size(), 1u) << "one section however its name is written";
    const auto items = sync->itemsFor(list);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].notes, QString("2 l"));
    EXPECT_EQ(items[0].sectionId, items[1].sectionId);
    EXPECT_EQ(nameOfStore(items[1].storeId), "Grocery");
    EXPECT_EQ(items[2].storeId, std::nullopt);
    EXPECT_EQ(items[2].sectionId, std::nullopt);

    // An unknown id is skipped and does not stop the others from being deleted; only ids[1],
    // Cheese, remains.
    sync->deleteItems(list, {ids[0], ids[2], "not-there"});
    ASSERT_EQ(sync->itemsFor(list).size(), 1u);
    EXPECT_EQ(sync->itemsFor(list).front().name, "Cheese");
}

TEST_F(BatchAdd, RefusesTheWholeBatchPastTheUncheckedLimitButNotForCheckedItems)
{
    std::vector<OfflineSync::NewItem> items;
    for (int i = 0; i < 999; ++i)
        items.push_back({QStringLiteral("Item %1").arg(i)});
    ASSERT_EQ(sync->addItems(list, items).size(), 999u);
    // 999 + 2 would pass the limit of 1000. Nothing is added, not even the one that would fit.
    EXPECT_TRUE(sync->addItems(list, {{"One"}, {"Two"}}).empty());
    EXPECT_EQ(sync->uncheckedCount(list), 999);
    // Only "One" counts towards the limit, as "Done" comes in checked: 999 + 1 = 1000.
    EXPECT_EQ(sync->addItems(list, {{"One"}, {"Done", std::nullopt, std::nullopt, std::nullopt, true}}).size(), 2u);
    EXPECT_EQ(sync->uncheckedCount(list), 1000);
    EXPECT_TRUE(sync->addItems(list, {{"  "}}).empty()) << "a blank name refuses the batch";
}

TEST_F(BatchAdd, TheDefaultStoreIsTheOneOfTheLatestEditedItem)
{
    EXPECT_EQ(sync->defaultStoreFor(list), std::nullopt);
    sync->createStore(list, "Aldi");
    sync->createStore(list, "Boots");
    const auto stores = sync->storesFor(list);
    // Without any items, the first store is the default.
    EXPECT_EQ(sync->defaultStoreFor(list), stores[0].id);
    clock.advance(std::chrono::seconds(1));
    sync->addItem(list, "Plasters", std::nullopt, stores[1].id);
    EXPECT_EQ(sync->defaultStoreFor(list), stores[1].id);
}

} // namespace
