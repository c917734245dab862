#include "engine_fixture.h"

namespace {

ListItem milk(OfflineSync& engine)
{
    return engine.itemsFor("1").front();
}

} // namespace

// The process is killed after an edit reached the service but before the device
// stored it: after the restart the device must not be behind the service's
// version of the item, or its next edits would be refused as another device's.
TEST_F(EngineTest, AnEditIsSentOnlyOnceTheDeviceHasStoredIt)
{
    auto engine = started();
    const QString key = SharedPrefsCacheStore::key("u1");
    const auto storedBefore = prefs->getString(key);
    ASSERT_TRUE(storedBefore);
    const auto from = service->calls.size();

    prefs->setHoldWrites(true); // the write of the check-off has not reached the disk
    engine->setChecked("1", milk(*engine), true);
    writeDue();
    EXPECT_TRUE(writesSince(from).empty());

    // Killed now: the restart finds what the store held before the check-off.
    auto oldPrefs = prefs;
    auto oldCache = cache;
    auto oldService = service;
    engine.reset();
    prefs = std::make_shared<MemoryPreferencesStore>();
    prefs->setString(key, *storedBefore);
    cache = std::make_shared<SharedPrefsCacheStore>(*prefs, clock);
    service = std::make_shared<FakeListService>();
    service->lists = oldService->lists;
    service->items = oldService->items;
    service->stores = oldService->stores;
    service->sections = oldService->sections;
    // The user edits the copy the device shows before the first pull has answered.
    service->hold();
    auto restarted = make();
    restarted->start();
    settle();
    ASSERT_TRUE(restarted->isLoaded());
    restarted->renameItem("1", milk(*restarted), "Oat milk");
    service->release();
    writeDue();
    EXPECT_EQ(restarted->notice(), std::nullopt);
    EXPECT_EQ(service->items["1"][0].name, "Oat milk");
    EXPECT_EQ(restarted->pendingCount(), 0);

    // The first process's write completes after all: only then does it send.
    oldPrefs->setHoldWrites(false);
    oldPrefs->releaseWrites();
    settle();
    EXPECT_EQ(oldService->count("updateItem 1 7"), 1);
}

TEST_F(EngineTest, AStoreThatFailsToWriteDoesNotStopSending)
{
    auto engine = started();
    prefs->setFailWrites(true);
    engine->setChecked("1", milk(*engine), true);
    writeDue();
    EXPECT_EQ(service->count("updateItem 1 7"), 1);
    EXPECT_EQ(engine->pendingCount(), 0);
    EXPECT_EQ(engine->notice(), QString("Could not save changes on this device."));
}

TEST_F(EngineTest, AnEditFoldedIntoAnOperationWaitingToBeSentIsStoredBeforeItIsSent)
{
    auto engine = started();
    const auto from = service->calls.size();
    prefs->setHoldWrites(true);
    engine->setChecked("1", milk(*engine), true);
    writeDue();
    prefs->releaseWrites(); // the check-off is stored; the push resumes on a later turn
    engine->renameItem("1", milk(*engine), "Oat milk"); // folds into it, its write held
    writeDue();
    EXPECT_TRUE(writesSince(from).empty());

    prefs->setHoldWrites(false);
    prefs->releaseWrites();
    settle();
    EXPECT_EQ(writesSince(from), (std::vector<QString>{R"(updateItem 1 7 {"name":"Oat milk","checked":true,"version":3})"}));
}
