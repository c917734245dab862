// Pull-to-refresh on the list screen, against the real reference list service.
#include "list_screen_app/signed_in_fixture.h"

#include <QWheelEvent>

namespace {

class ListScreenRefresh : public ListScreenSignedIn {
protected:
    /// Another device of Ann's adds an item to the list, straight on the service.
    void addFromAnotherDevice(const QString& listId, const char* name)
    {
        const ServiceAccount laptop = service->login(ann.email);
        awaitTask(service->client(laptop.token)
                      ->post(QStringLiteral("/v1/lists/%1/items").arg(listId),
                             Json{{"name", name}, {"clientId", "0123456789abcdef0123456789abcdef"}}));
    }

    /// Ann's list with Milk, open and synced, and Eggs added to it on another
    /// device since: the next sync of the screen brings Eggs.
    ShoppingList openListWithNewsElsewhere()
    {
        signIn();
        if (IsSkipped() || HasFatalFailure())
            return {};
        const ShoppingList weekly = createList(QStringLiteral("Weekly Shop"));
        engine()->addItem(weekly.id, QStringLiteral("Milk"));
        syncNow();
        openList(weekly.id);
        syncNow(); // the screen's own first sync is over
        addFromAnotherDevice(weekly.id, "Eggs");
        return weekly;
    }
};

TEST_F(ListScreenRefresh, PullingDownAListThatFitsOnScreenSyncsWithProgressInViewUntilTheSyncEnds)
{
    signIn();
    const ShoppingList weekly = createList(QStringLiteral("Weekly Shop"));
    engine()->addItem(weekly.id, QStringLiteral("Milk"));
    syncNow();
    openList(weekly.id);
    syncNow(); // the screen's own first sync is over
    addFromAnotherDevice(weekly.id, "Eggs");

    // The next connection's answer is held back until the clock passes 5 s
    // (open connections are reset, so the sync opens a new one).
    proxy->setOffline(true);
    proxy->setOffline(false);
    proxy->setDelay(std::chrono::seconds(5));
    proxy->pushFault(FaultProxy::Fault::Delay);

    QQuickItem* body = ui.visibleItem(QStringLiteral("list-body"));
    ASSERT_TRUE(body);
    // From an empty spot under the rows, 300 down (the content follows at half the pace).
    const QPoint from = body->mapToScene({40, 200}).toPoint();
    QWindow* w = ui.window.get();
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    for (int dy = 10; dy <= 300; dy += 10)
        QTest::mouseMove(w, from + QPoint(0, dy), 16);
    QTest::mouseRelease(w, Qt::LeftButton, {}, from + QPoint(0, 300), 16);
    ui.settle();

    ASSERT_TRUE(ui.waitFor([&] { return proxy->counts().delayed == 1; }));
    QQuickItem* progress = ui.visibleItem(QStringLiteral("list-refreshing"));
    ASSERT_TRUE(progress) << "progress shows while the sync runs";
    EXPECT_GE(progress->mapToScene({0, 0}).y(), body->mapToScene({0, 0}).y()) << "within the list, not above it";
    EXPECT_FALSE(itemNamed(weekly.id, QStringLiteral("Eggs")));

    clock->advance(std::chrono::seconds(5));
    ASSERT_TRUE(ui.waitFor([&] { return !ui.shows(QStringLiteral("list-refreshing")); }));
    EXPECT_TRUE(itemNamed(weekly.id, QStringLiteral("Eggs"))) << "the sync brought the other device's item";
    EXPECT_TRUE(ui.shows("item-" + itemNamed(weekly.id, QStringLiteral("Eggs"))->id));
}

// A desktop has no finger to pull with: the wheel or the trackpad pulling on
// past the top of the list, and the platform's refresh keys, run the same sync.
struct WheelPull {
    const char* name;
    QPoint pixelDelta; // a trackpad's
    QPoint angleDelta; // a wheel's notches, 120 each
    int events;
    bool scrollPhases;
};

void PrintTo(const WheelPull& pull, std::ostream* os) { *os << pull.name; }

class ListScreenWheelPull : public ListScreenRefresh, public ::testing::WithParamInterface<WheelPull> {};

TEST_P(ListScreenWheelPull, PullingPastTheTopSyncsOnlyWhenPulledFarEnough)
{
    const WheelPull pull = GetParam();
    const ShoppingList weekly = openListWithNewsElsewhere();
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::optional<ListItem> milk = itemNamed(weekly.id, QStringLiteral("Milk"));
    ASSERT_TRUE(milk);
    QQuickItem* row = ui.visibleItem("item-" + milk->id);
    ASSERT_TRUE(row);
    // Over a row of the list, which is at its top.
    const QPointF at = ui.centre(row);
    const Qt::ScrollPhase during = pull.scrollPhases ? Qt::ScrollUpdate : Qt::NoScrollPhase;
    const auto wheel = [&](QPoint pixels, QPoint angle, Qt::ScrollPhase phase) {
        QWheelEvent event(at, ui.window->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, phase, false);
        QCoreApplication::sendEvent(ui.window.get(), &event);
    };

    // A scroll down at the top, and a small pull, run nothing.
    if (pull.scrollPhases)
        wheel({}, {}, Qt::ScrollBegin);
    wheel(-pull.pixelDelta, -pull.angleDelta, during);
    wheel(pull.pixelDelta, pull.angleDelta, during);
    if (pull.scrollPhases)
        wheel({}, {}, Qt::ScrollEnd);
    ui.settle();
    EXPECT_FALSE(ui.shows(QStringLiteral("list-refreshing")));
    EXPECT_FALSE(itemNamed(weekly.id, QStringLiteral("Eggs"))) << "a sync ran";

    if (pull.scrollPhases)
        wheel({}, {}, Qt::ScrollBegin);
    for (int i = 0; i < pull.events; ++i)
        wheel(pull.pixelDelta, pull.angleDelta, during);
    if (pull.scrollPhases)
        wheel({}, {}, Qt::ScrollEnd);
    ASSERT_TRUE(ui.waitFor([&] {
        return itemNamed(weekly.id, QStringLiteral("Eggs")) && !ui.shows(QStringLiteral("list-refreshing"));
    })) << "the pull brings the other device's item";
    EXPECT_TRUE(ui.shows("item-" + itemNamed(weekly.id, QStringLiteral("Eggs"))->id));
    EXPECT_TRUE(ui.shows("item-" + milk->id));
}

INSTANTIATE_TEST_SUITE_P(WheelAndTrackpad, ListScreenWheelPull,
                         ::testing::Values(WheelPull{"wheel", {}, {0, 120}, 3, false},
                                           WheelPull{"trackpad", {0, 20}, {0, 20}, 8, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefreshKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

void PrintTo(const RefreshKey& key, std::ostream* os) { *os << key.name; }

class ListScreenRefreshKeys : public ListScreenRefresh, public ::testing::WithParamInterface<RefreshKey> {};

// Also while the add field has the keyboard focus.
TEST_P(ListScreenRefreshKeys, SyncTheList)
{
    const ShoppingList weekly = openListWithNewsElsewhere();
    if (IsSkipped() || HasFatalFailure())
        return;
    ui.click(QStringLiteral("add-item-field"));
    ASSERT_TRUE(fieldFocused());
    ui.key(GetParam().key, GetParam().modifiers);
    ASSERT_TRUE(ui.waitFor([&] {
        return itemNamed(weekly.id, QStringLiteral("Eggs")) && !ui.shows(QStringLiteral("list-refreshing"));
    })) << "the key brings the other device's item";
    EXPECT_EQ(field()->property("text").toString(), QString()) << "the key typed nothing";
}

INSTANTIATE_TEST_SUITE_P(F5AndCtrlR, ListScreenRefreshKeys,
                         ::testing::Values(RefreshKey{"F5", Qt::Key_F5, Qt::NoModifier},
                                           RefreshKey{"CtrlR", Qt::Key_R, Qt::ControlModifier}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListScreenRefresh, TheBarsAccountMenuOfASignedInUserRefreshesTheList)
{
    signIn();
    const ShoppingList weekly = createList(QStringLiteral("Weekly Shop"));
    openList(weekly.id);
    syncNow(); // the screen's own first sync is over
    addFromAnotherDevice(weekly.id, "Eggs");

    ui.click(QStringLiteral("list-menu"));
    EXPECT_TRUE(ui.shows(QStringLiteral("menu-logout")));
    EXPECT_FALSE(ui.shows(QStringLiteral("menu-sign-in")));
    ui.click(QStringLiteral("menu-refresh"));
    ASSERT_TRUE(ui.waitFor([&] { return itemNamed(weekly.id, QStringLiteral("Eggs")).has_value(); }));
}


TEST_F(ListScreenRefresh, LoggingOutFromTheBarWithAnUnsentChangeEndsOnTheLoginScreen)
{
    signIn();
    const ShoppingList weekly = createList(QStringLiteral("Weekly Shop"));
    openList(weekly.id);
    syncNow();
    proxy->setOffline(true);
    engine()->addItem(weekly.id, QStringLiteral("Milk"));
    ui.settle();

    ui.click(QStringLiteral("list-menu"));
    ui.click(QStringLiteral("menu-logout"));
    ASSERT_TRUE(ui.waitFor([&] { return location() == "/login"; }));
    EXPECT_EQ(pages(), 1) << "the list page is gone";
    EXPECT_EQ(app->container().read(authProvider).status(), AuthStatus::signedOut);
}

} // namespace
