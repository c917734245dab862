// Live updates against the reference service: a device learns of a change
// made elsewhere while its clock stands still, and falls back to its timer
// where the service has no live-updates endpoint.
#include "e2e/e2e_fixture.h"

#include "vantrel_core/platform/app_lifecycle.h"
#include "vantrel_pantrix/features/offline/live_updates.h"

#include <QTest>

namespace {

using namespace std::chrono_literals;

/// Runs the event loop until `condition` holds (the service answers on its own time).
bool eventually(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 15000);
}

class LiveUpdatesTest : public EndToEndTest {
protected:
    std::shared_ptr<ManualAppLifecycle> lifecycle = std::make_shared<ManualAppLifecycle>();

    /// Bea's device on Ann's list "Week", shared with her, with live updates.
    LiveUpdates& beaOnWeek(ShoppingList& week)
    {
        week = createList(ann, "Week");
        share(ann, week.id, bea);
        Device& phone = newDevice(bea);
        phone.start();
        return phone.startLiveUpdates(lifecycle);
    }
};

TEST_F(LiveUpdatesTest, AChangeMadeElsewhereArrivesWithoutATimerTick)
{
    ShoppingList week;
    LiveUpdates& live = beaOnWeek(week);
    Device& phone = *devices.back();
    ASSERT_TRUE(eventually([&] { return live.isWaiting(); }));
    const UtcTime before = clock.now();

    addItem(ann, week.id, "Milk");
    ASSERT_TRUE(eventually([&] { return phone.hasItem(week.id, "Milk"); }));
    // The next request waits from the new version: a second change arrives too.
    addItem(ann, week.id, "Eggs");
    ASSERT_TRUE(eventually([&] { return phone.hasItem(week.id, "Eggs"); }));

    EXPECT_EQ(clock.now(), before);
    EXPECT_GE(live.wakeUps(), 2);
    EXPECT_EQ(live.failures(), 0);
    EXPECT_SAME_AS_SERVICE(phone);
}

TEST_F(LiveUpdatesTest, NoRequestWaitsInTheBackgroundAndComingBackCatchesUp)
{
    ShoppingList week;
    LiveUpdates& live = beaOnWeek(week);
    Device& phone = *devices.back();
    ASSERT_TRUE(eventually([&] { return live.isWaiting(); }));

    lifecycle->setForeground(false);
    EXPECT_FALSE(live.isWaiting());
    const int sent = live.requests();
    addItem(ann, week.id, "Milk");
    settleEvents();
    EXPECT_EQ(live.requests(), sent);

    lifecycle->setForeground(true);
    ASSERT_TRUE(eventually([&] { return phone.hasItem(week.id, "Milk"); }));
}

TEST_F(LiveUpdatesTest, FailuresRetryAfterADoublingDelayUntilTheServiceAnswers)
{
    ShoppingList week;
    LiveUpdates& live = beaOnWeek(week);
    Device& phone = *devices.back();
    ASSERT_TRUE(eventually([&] { return live.isWaiting(); }));

    phone.setOnline(false); // the open request is cut
    ASSERT_TRUE(eventually([&] { return live.failures() == 1; }));
    EXPECT_EQ(clock.nextDelay(), 2000ms);
    clock.advance(2000ms);
    ASSERT_TRUE(eventually([&] { return live.failures() == 2; }));
    EXPECT_EQ(clock.nextDelay(), 4000ms);
    clock.advance(4000ms);
    ASSERT_TRUE(eventually([&] { return live.failures() == 3; }));
    EXPECT_EQ(clock.nextDelay(), 8000ms);

    phone.setOnline(true);
    clock.advance(8000ms);
    ASSERT_TRUE(eventually([&] { return live.isWaiting(); }));
    addItem(ann, week.id, "Milk");
    ASSERT_TRUE(eventually([&] { return phone.hasItem(week.id, "Milk"); }));
    EXPECT_TRUE(eventually([&] { return live.failures() == 0; }));
}

class ShortLiveWait : public LiveUpdatesTest {
protected:
    QStringList serviceOptions() const override { return {"--live-wait", "1"}; }
};

TEST_F(ShortLiveWait, AnUnchangedAnswerStartsTheNextRequestAtOnce)
{
    ShoppingList week;
    LiveUpdates& live = beaOnWeek(week);
    Device& phone = *devices.back();
    ASSERT_TRUE(eventually([&] { return live.requests() >= 2; }));
    EXPECT_EQ(live.wakeUps(), 0);
    EXPECT_EQ(live.failures(), 0);

    addItem(ann, week.id, "Milk");
    ASSERT_TRUE(eventually([&] { return phone.hasItem(week.id, "Milk"); }));
}

class OlderService : public LiveUpdatesTest {
protected:
    QStringList serviceOptions() const override { return {"--no-live-updates"}; }
};

TEST_F(OlderService, WithoutTheEndpointTheTimerAloneKeepsSyncing)
{
    ShoppingList week;
    LiveUpdates& live = beaOnWeek(week);
    Device& phone = *devices.back();
    ASSERT_TRUE(eventually([&] { return live.isUnsupported(); }));
    EXPECT_FALSE(live.isWaiting());
    EXPECT_EQ(live.failures(), 0);

    addItem(ann, week.id, "Milk");
    settleEvents();
    EXPECT_FALSE(phone.hasItem(week.id, "Milk"));
    // The engine's own timer is the only one left.
    ASSERT_EQ(clock.activeTimerCount(), 1);
    clock.advance(*clock.nextDelay());
    ASSERT_TRUE(eventually([&] { return phone.hasItem(week.id, "Milk"); }));
    EXPECT_EQ(live.requests(), 1);
}

} // namespace
