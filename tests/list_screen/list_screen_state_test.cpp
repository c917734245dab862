// The list screen's state without a view: the regroup when a checked item's
// 24 hours pass, and the order of its notices.
#include "vantrel_core/collapsed_groups.h"
#include "vantrel_core/platform/memory_preferences_store.h"
#include "vantrel_core/platform/random_source.h"
#include "vantrel_pantrix/core/group_keys.h"
#include "vantrel_pantrix/core/section_order_store.h"
#include "vantrel_pantrix/features/items/screen/list_screen.h"
#include "vantrel_pantrix/features/offline/cache_store.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"
#include "support/fake_clock.h"
#include "vantrel_core/snack_bar.h"
#include "support/counting_random.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

void drain()
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The engine keeps its own clock, which never runs its timers here: any
// regroup while the screen's clock advances comes from the screen itself.
class ScreenState : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> engineClock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeClock> screenClock = std::make_shared<FakeClock>();
    CountingRandom random;
    std::shared_ptr<MemoryPreferencesStore> prefs = std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<SharedPrefsCacheStore> cache = std::make_shared<SharedPrefsCacheStore>(*prefs, *engineClock);
    std::shared_ptr<OfflineSync> sync;
    std::shared_ptr<CollapsedGroups> collapsed =
        std::make_shared<CollapsedGroups>(std::make_shared<CollapsedGroupsStore>());
    std::unique_ptr<ListScreenState> screen;
    const QString listId = OfflineSync::guestListId;
    const UtcTime start = engineClock->now();

    void SetUp() override
    {
        sync = std::make_shared<OfflineSync>(OfflineSync::guestUserId, nullptr, cache, 20s, *engineClock, random);
        sync->start();
        drain();
        screen = std::make_unique<ListScreenState>();
        screen->setListId(listId);
        ListScreenState::Services services;
        services.sync = sync;
        services.collapsed = collapsed;
        services.order = std::make_shared<SectionOrder>(std::make_shared<SectionOrderStore>());
        services.clock = screenClock;
        screen->setServices(services);
    }
    void TearDown() override
    {
        screen.reset();
        sync->dispose();
        drain();
    }

    /// Checks off a new item of that name at `start` + `after`.
    void checkOffAt(const QString& name, std::chrono::milliseconds after)
    {
        engineClock->setNow(start + after);
        screenClock->setNow(start + after);
        sync->addItem(listId, name);
        sync->setChecked(listId, itemNamed(name), true);
    }
    ListItem itemNamed(const QString& name) const
    {
        for (const ListItem& item : sync->itemsFor(listId))
            if (item.name == name)
                return item;
        ADD_FAILURE() << "no item " << name.toStdString();
        return {};
    }
    /// Moves the screen's clock on to `start` + `at`, firing its timers on the way.
    void screenTimeTo(std::chrono::milliseconds at)
    {
        screenClock->advance(std::chrono::duration_cast<std::chrono::milliseconds>(start + at - screenClock->now()));
    }
    int checkedRows() const { return screen->model()->checkedItems()->count(); }
};

// A checked item leaves the Recently Checked Off group when its 24 hours pass,
// even when nothing else changes: the screen regroups on a timer of its clock.
using CheckedExpiry = ScreenState;
using ScreenNotices = ScreenState;

TEST_F(CheckedExpiry, EachCheckedItemLeavesWhenItsDayIsOverWithNoOtherChange)
{
    checkOffAt("Milk", 0ms);
    checkOffAt("Bread", 10h);
    ASSERT_EQ(checkedRows(), 2);
    EXPECT_EQ(screenClock->pendingDelays(), std::vector<std::chrono::milliseconds>{14h}) << "Milk's end";

    screenTimeTo(24h - 1ms);
    EXPECT_EQ(checkedRows(), 2);
    screenTimeTo(24h);
    EXPECT_EQ(checkedRows(), 1) << "Milk has left";
    EXPECT_EQ(screen->model()->checkedItems()->itemAt(0).name, "Bread");
    EXPECT_EQ(screenClock->pendingDelays(), std::vector<std::chrono::milliseconds>{10h}) << "set again for Bread";

    screenTimeTo(34h);
    EXPECT_FALSE(screen->model()->hasCheckedGroup());
    EXPECT_TRUE(screenClock->pendingDelays().empty()) << "nothing left to wait for";
}

TEST_F(CheckedExpiry, EveryRegroupSetsTheTimerForTheNextEndAlsoWhileCollapsed)
{
    checkOffAt("Milk", 0ms);
    checkOffAt("Bread", 10h);
    collapsed->toggle(checkedGroupKey(listId));
    EXPECT_EQ(screen->model()->checkedTitle(), "Recently Checked Off (2)");

    // Unchecking Milk leaves Bread's end as the next one.
    screenClock->setNow(start + 12h);
    sync->setChecked(listId, itemNamed("Milk"), false);
    EXPECT_EQ(screen->model()->checkedTitle(), "Recently Checked Off (1)");
    EXPECT_EQ(screenClock->pendingDelays(), std::vector<std::chrono::milliseconds>{22h});

    checkOffAt("Eggs", 20h);
    EXPECT_EQ(screen->model()->checkedTitle(), "Recently Checked Off (2)");
    EXPECT_EQ(screenClock->pendingDelays(), std::vector<std::chrono::milliseconds>{14h}) << "Bread ends first";
    screenTimeTo(34h);
    EXPECT_EQ(screen->model()->checkedTitle(), "Recently Checked Off (1)");
}

TEST_F(ScreenNotices, MessagesWaitForTheNoticeOnShowWhileAnUndoNoticeReplacesIt)
{
    sync->addItem(listId, "Milk");
    screen->deleteItem(itemNamed("Milk").id);
    SnackBarHost& bar = *screen->notices();
    ASSERT_EQ(bar.text(), "Deleted Milk");

    ASSERT_TRUE(sync->createStore(listId, "Aldi"));
    screen->createStore("Aldi");
    screen->createStore("ALDI");
    EXPECT_EQ(bar.text(), "Deleted Milk") << "the store messages wait";
    EXPECT_EQ(bar.actionLabel(), "Undo");

    screenClock->advance(10s);
    EXPECT_EQ(bar.text(), "A store with that name already exists");
    EXPECT_TRUE(bar.actionLabel().isEmpty());
    screenClock->advance(4s);
    EXPECT_TRUE(bar.visible()) << "the second message";
    screenClock->advance(4s);
    EXPECT_FALSE(bar.visible());

    // An undo notice hides a message on show at once.
    screen->createStore("Aldi");
    sync->addItem(listId, "Bread");
    screen->deleteItem(itemNamed("Bread").id);
    EXPECT_EQ(bar.text(), "Deleted Bread");
    EXPECT_EQ(bar.actionLabel(), "Undo");
}

} // namespace
