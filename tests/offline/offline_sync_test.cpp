/*
 * Drives a scripted sync engine on a fake clock and checks when runs start, how long the engine
 * waits between them, and what ends up in the cache. The engine counts its pushes and pulls, and
 * its fields let a test hold a run, leave operations unsent, or make a push fail. Starting an
 * engine already makes one run for an account, so the expected counts begin at one; a guest makes
 * none. Tests that await background work call settle() before they check.
 */
#include "sync_fixture.h"

#include "reordering_cache_store.h"
#include "run_task.h"

using namespace std::chrono_literals;
using Delays = std::vector<std::chrono::milliseconds>;

namespace {

// Returns a new snapshot at each call, so a test can change its copy and still compare with the
// plain one. The owner is left unset.
CacheSnapshot oneList()
{
    CacheSnapshot s;
    s.lists = {ShoppingList{"1", "Week", "owner", 1}};
    s.items["1"] = {ListItem{.id = "7", .listId = "1", .name = "Milk", .checked = false, .version = 3}};
    return s;
}

} // namespace

TEST_F(SyncTest, IdleRunsBackOffByHalfUpToAnHour)
{
    auto engine = started("u1");
    EXPECT_EQ(engine->pushes, 1);
    // The interval is 20s and a run that changes nothing multiplies the wait by 1.5: 20s gives
    // 30s, then 45s, then 67.5s.
    EXPECT_EQ(clock.pendingDelays(), Delays{30s});
    clock.advance(30s);
    EXPECT_EQ(clock.pendingDelays(), Delays{45s});
    clock.advance(45s);
    EXPECT_EQ(clock.pendingDelays(), Delays{67500ms});
    EXPECT_EQ(engine->pushes, 3);

    // From 67.5s the tenth further step would give about 3892s, which is over an hour, so the wait
    // stays at 3600s for the remaining rounds.
    for (int i = 0; i < 20; ++i)
        clock.advance(*clock.nextDelay());
    EXPECT_EQ(clock.pendingDelays(), Delays{1h});
    EXPECT_EQ(engine->delay(), 1h);
}

TEST_F(SyncTest, EditOrChangedRunResetsTheDelay)
{
    auto engine = started("u1");
    engine->load(oneList());
    clock.advance(30s);
    clock.advance(45s);
    EXPECT_EQ(clock.pendingDelays(), Delays{67500ms});

    engine->pullChanges_ = true;  // the pull brings back the edit
    // The edit puts the wait back to 20s and starts a run. Since that run brings changes, it does
    // not lengthen the wait; the next one, with nothing new, gives 30s again.
    engine->renameList(engine->lists()[0], "Weekend");
    EXPECT_EQ(clock.pendingDelays(), Delays{20s});
    engine->pullChanges_ = false;
    clock.advance(20s);
    EXPECT_EQ(clock.pendingDelays(), Delays{30s});
}

TEST_F(SyncTest, ZeroIntervalNeverStartsATimer)
{
    auto engine = started("u1", 0ms);
    engine->load(oneList());
    engine->setChecked("1", engine->itemsFor("1")[0], true);
    engine->sync();
    writeDue();
    // The three pushes come from the start, the edit and the explicit sync(). A zero interval
    // stops the timed runs only.
    EXPECT_EQ(engine->pushes, 3);
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(SyncTest, BackgroundCancelsTheTimerAndForegroundCatchesUp)
{
    auto engine = started("u1");
    engine->setActive(false);
    EXPECT_EQ(clock.activeTimerCount(), 0);
    clock.advance(5s);
    engine->setActive(true);
    // Coming back counts from the last run with the plain interval, not the grown one: 20s less
    // the 5s that passed leaves 15s. After 60s more the interval is long over, so the second
    // return runs at once and its idle result sets 30s.
    EXPECT_EQ(clock.pendingDelays(), Delays{15s});
    EXPECT_EQ(engine->pushes, 1);

    engine->setActive(false);
    clock.advance(60s);
    engine->setActive(true);
    EXPECT_EQ(engine->pushes, 2);
    EXPECT_EQ(clock.pendingDelays(), Delays{30s});
}

TEST_F(SyncTest, RequestsDuringARunGiveOneMorePass)
{
    auto engine = started("u1");
    engine->hold();
    const QFuture<void> first = engine->sync();
    EXPECT_TRUE(engine->isRunning());
    const QFuture<void> second = engine->sync();
    const QFuture<void> third = engine->sync();
    // One push from the start and one from the held run. The two later requests are only noted,
    // and together they cause a single further pass, which makes three. Their futures finish after
    // that pass, so a caller who waits knows its edit was covered.
    EXPECT_EQ(engine->pushes, 2);
    engine->release();
    settle();
    EXPECT_EQ(engine->pushes, 3);
    EXPECT_EQ(engine->pulls, 3);
    EXPECT_TRUE(first.isFinished());
    EXPECT_TRUE(second.isFinished());
    EXPECT_TRUE(third.isFinished());
    EXPECT_FALSE(engine->isRunning());
}

TEST_F(SyncTest, UndrainedPushSkipsThePull)
{
    auto engine = started("u1");
    engine->load(oneList());
    // The push now leaves the delete in the queue. A pull at this point would fetch a state that
    // lacks the waiting edit, so the count stays at the one pull from the start.
    engine->drain = false;
    engine->deleteItem("1", engine->itemsFor("1")[0]);
    settle();
    EXPECT_EQ(engine->pulls, 1);
    EXPECT_EQ(engine->pendingCount(), 1);
    // Sign-out answers false while operations are still unsent, and true once a push has drained
    // them.
    EXPECT_FALSE(QCoro::waitFor(engine->signOut()));
    engine->drain = true;
    EXPECT_TRUE(QCoro::waitFor(engine->signOut()));
}

TEST_F(SyncTest, UnhandledErrorEndsTheRunWithAMessage)
{
    auto engine = started("u1");
    engine->pushError = "boom";
    engine->sync();
    settle();
    EXPECT_EQ(engine->lastError(), QString("Sync failed: boom"));
    // A failed run lengthens the wait just like an idle one: 30s after the start becomes 45s.
    EXPECT_EQ(clock.pendingDelays(), Delays{45s});
    engine->pushError = "again";
    engine->sync();
    settle();
    // The second failure does not replace the message already shown.
    EXPECT_EQ(engine->lastError(), QString("Sync failed: boom"));
}

TEST_F(SyncTest, DisposedEngineNotifiesAndSchedulesNothing)
{
    auto engine = started("u1");
    engine->load(oneList());
    engine->hold();
    engine->sync();
    const int before = notifications;
    // The engine is disposed in the middle of a run. When release() lets that run go on, it must
    // end without pulling, notifying or setting a timer.
    engine->dispose();
    EXPECT_EQ(clock.activeTimerCount(), 0);
    const int pulls = engine->pulls;
    engine->release();
    settle();
    EXPECT_EQ(notifications, before);
    EXPECT_EQ(engine->pulls, pulls);
    EXPECT_EQ(clock.activeTimerCount(), 0);
    // A disposed engine still returns a finished future, so a caller who awaits it is not left
    // hanging.
    EXPECT_TRUE(engine->sync().isFinished());
    engine->setActive(false);
    engine->setActive(true);
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(SyncTest, DisposeCopiesTheAccountIntoTheGuestSlot)
{
    auto engine = started("u1");
    engine->load(oneList());
    engine->dispose();
    settle();
    const auto guest = QCoro::waitFor(cache->read("guest"));
    ASSERT_TRUE(guest);
    EXPECT_EQ(guest->owner, QString("u1"));
    EXPECT_EQ(guest->lists, oneList().lists);

    // The guest engine starts from the copy the account left. Its own dispose must keep the owner
    // "u1", which tells whose data lies in the slot.
    auto guestEngine = started("guest");
    guestEngine->dispose();
    settle();
    EXPECT_EQ(QCoro::waitFor(cache->read("guest"))->owner, QString("u1"));
}

TEST_F(SyncTest, GuestStartsWithItsOwnListAndNeverSyncs)
{
    auto engine = started("guest");
    EXPECT_TRUE(engine->isGuest());
    ASSERT_EQ(engine->lists().size(), 1u);
    EXPECT_EQ(engine->lists()[0], (ShoppingList{"local", "Shopping List", "owner", 0}));
    const auto id = engine->addItem("local", "Milk");
    ASSERT_TRUE(id);
    writeDue();
    EXPECT_EQ(engine->pushes, 0);
    EXPECT_EQ(clock.activeTimerCount(), 0);
    const auto saved = QCoro::waitFor(cache->read("guest"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->lists[0].id, "local");
    EXPECT_EQ(saved->ops.size(), 3u);  // the store "Grocery", the add and its placement
}

TEST_F(SyncTest, StartShowsTheCachedCopyAndKeepsGuestData)
{
    QCoro::waitFor(cache->write("u1", oneList()));
    // No owner is set, so this counts as the guest's own data, unlike a copy left by an account.
    CacheSnapshot guestData = oneList();
    guestData.lists[0].name = "Guest";
    QCoro::waitFor(cache->write("guest", guestData));
    auto engine = started("u1");
    ASSERT_TRUE(engine->isLoaded());
    EXPECT_EQ(engine->lists()[0].name, "Week");
    EXPECT_EQ(engine->itemsFor("1").size(), 1u);
    // Data waiting for adoption is not overwritten by the account's copy.
    engine->dispose();
    settle();
    EXPECT_EQ(QCoro::waitFor(cache->read("guest"))->lists[0].name, "Guest");
}

TEST_F(SyncTest, FailedCacheWriteSetsTheNoticeOnceAndLaterWritesCatchUp)
{
    auto engine = started("guest");
    prefs->setFailWrites(true);
    engine->addItem("local", "Milk");
    writeDue();
    EXPECT_EQ(engine->notice(), QString("Could not save changes on this device."));
    const int seen = notifications;
    engine->addItem("local", "Tea");
    writeDue();
    EXPECT_EQ(notifications, seen + 1);  // the edit itself, not a second notice
    engine->dismissNotice();
    EXPECT_EQ(engine->notice(), std::nullopt);

    prefs->setFailWrites(false);
    // A write holds the whole snapshot, not just the newest edit. This one therefore also saves
    // Milk and Tea, whose writes failed: one store plus three adds and three placements make 7.
    engine->addItem("local", "Bread");
    writeDue();
    EXPECT_EQ(engine->notice(), std::nullopt);
    const auto saved = QCoro::waitFor(cache->read("guest"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->ops.size(), 7u);  // store + three adds with their placements
}

TEST_F(SyncTest, CacheWritesLandInOrder)
{
    auto store = std::make_shared<ReorderingCacheStore>();
    auto engine = std::make_shared<ScriptedSync>("guest", nullptr, store, 20s, clock, random);
    runTask(engine->start());
    settle();
    store->hold();
    // Each edit's write runs before the next edit, so none joins another.
    engine->addItem("local", "Milk");
    clock.advance(OfflineSync::editWriteDelay);
    engine->addItem("local", "Tea");
    clock.advance(OfflineSync::editWriteDelay);
    engine->addItem("local", "Bread");
    clock.advance(OfflineSync::editWriteDelay);
    bool answered = false;
    // The engine and the flag are passed as parameters, not captured. The lambda object is gone
    // after this statement while its coroutine is still suspended, so captures would dangle;
    // parameters live in the coroutine's own frame.
    auto signingOut = [](std::shared_ptr<OfflineSync> e, bool& answered) -> QCoro::Task<> {
        co_await e->signOut();
        answered = true;
    }(engine, answered);
    settle();
    ASSERT_GE(store->heldWrites(), 3);
    // The newest write finishes first: the edits count as stored only once every
    // write before it has finished too.
    while (store->heldWrites() > 0) {
        EXPECT_FALSE(answered) << store->heldWrites() << " writes still held";
        store->finishNewest();
        settle();
    }
    EXPECT_TRUE(answered);
    const auto saved = runTask(store->read("guest"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->ops.size(), 7u);
}
