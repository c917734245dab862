/*
 * Drives the lists screen in the whole app window, with a scripted remote, a server that records
 * requests and a clock that moves only when a test advances it. Answers and failures meant for the
 * first load are set before the app starts, because starting already pulls the lists. The tests
 * then act on items by object name and read back the location, the visible items, the engine's
 * pending count or the recorded requests. Renames and deletes go through the engine's queue, while
 * creating a list is a direct request that has to be waited for.
 */
#include "lists_screen/app_fixture.h"

#include "vantrel_pantrix/features/lists/lists_model.h"
#include "vantrel_pantrix/features/lists/lists_screen.h"

#include <QAbstractItemModelTester>
#include <QWheelEvent>

namespace {

TEST_F(AppFixture, AGuestSeesOnlyEditAndIsAskedToSignInForANewList)
{
    startAsGuest();
    EXPECT_TRUE(ui.shows("guest-banner"));
    EXPECT_EQ(ui.text("list-stats-local"), QStringLiteral("0 on list · 0 in history"));

    // Each pair holds an entry's key and whether it is enabled. Comparing the whole list also
    // proves that a guest gets no share or delete entry at all, not even a disabled one.
    EXPECT_EQ(rowMenu("local"), (QList<QPair<QString, bool>>{{"list-menu-rename-local", true}}));
    closeMenus();
    // Right-clicking does not open the list.
    clock->advance(std::chrono::milliseconds(400));
    // The 400 ms are past the 300 ms after which a single click opens a list, so a right click
    // taken for a click would have changed the location by now.
    EXPECT_EQ(location(), "/");

    ui.click("new-list-button");
    ASSERT_TRUE(ui.shows("sign-in-prompt"));
    EXPECT_FALSE(ui.shows("new-list-dialog"));
    ui.click("sign-in-prompt-not-now");
    EXPECT_FALSE(ui.shows("sign-in-prompt"));
    EXPECT_EQ(location(), "/");

    // "Not now" closed the prompt without remembering the answer, so the button has to bring it up
    // again for the other choice.
    ui.click("new-list-button");
    ui.click("sign-in-prompt-sign-in");
    EXPECT_EQ(location(), "/login");
}

TEST_F(AppFixture, TheGuestBannerLeadsToSignIn)
{
    startAsGuest();
    ui.click("guest-sign-in");
    EXPECT_EQ(location(), "/login");
}

TEST_F(AppFixture, RowsShowTheirCountsAndTheMenuFollowsTheRole)
{
    ListMap<ListItem> items;
    // Three items with false and two with true give "3 on list · 2 in history". List 2 has no
    // entry in the map and must still show zeros.
    items["1"] = {itemOf("1", 1, false), itemOf("1", 2, false), itemOf("1", 3, false), itemOf("1", 4, true),
                  itemOf("1", 5, true)};
    startSignedIn({listOf("1", "Weekly shop"), listOf("2", "Shared with me", "member")}, items);
    // The tester checks the model's signals and indexes for as long as it is in scope. In Warning
    // mode a breach is logged and does not abort the run.
    QAbstractItemModelTester tester(ui.find<ListsScreenState>("lists-state")->lists(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);

    EXPECT_FALSE(ui.shows("guest-banner"));
    EXPECT_EQ(ui.text("list-name-1"), "Weekly shop");
    EXPECT_EQ(ui.text("list-stats-1"), QStringLiteral("3 on list · 2 in history"));
    EXPECT_EQ(ui.text("list-stats-2"), QStringLiteral("0 on list · 0 in history"));

    using Entries = QList<QPair<QString, bool>>;
    EXPECT_EQ(rowMenu("1"), (Entries{{"list-menu-share-1", true}, {"list-menu-rename-1", true},
                                     {"list-menu-delete-1", true}}));
    closeMenus();
    // A member keeps the same three entries as an owner, but disabled, unlike the guest, who lacks
    // two of them.
    EXPECT_EQ(rowMenu("2"), (Entries{{"list-menu-share-2", false}, {"list-menu-rename-2", false},
                                     {"list-menu-delete-2", false}}));
    closeMenus();
}

TEST_F(AppFixture, ASingleClickOpensTheListAndBackReturns)
{
    startSignedIn({listOf("1", "Weekly shop")});
    ui.click("list-tile-1");
    // The click waits for the double-click window.
    EXPECT_EQ(location(), "/");
    clock->advance(std::chrono::milliseconds(300));
    ui.settle();
    EXPECT_EQ(location(), "/lists/1");
    ASSERT_TRUE(ui.shows("list-screen"));
    EXPECT_EQ(ui.visibleItem("list-screen")->property("listName").toString(), "Weekly shop");

    ui.click("back-to-lists");
    EXPECT_EQ(location(), "/");
    // A stack of one shows that going back popped the list page and did not push a second lists
    // screen on top of it.
    EXPECT_EQ(app->router().stack().size(), 1u);
}

TEST_F(AppFixture, ADoubleClickRenamesOwnedListsOnly)
{
    startSignedIn({listOf("1", "Weekly shop"), listOf("2", "Shared", "member")});
    doubleClickRow("2");
    // Had the double click left its first click waiting, the 400 ms would let that click open the
    // list. Nothing may happen on a list shared by someone else: no dialog and no navigation.
    clock->advance(std::chrono::milliseconds(400));
    ui.settle();
    EXPECT_FALSE(ui.shows("rename-list-dialog"));
    EXPECT_EQ(location(), "/");

    doubleClickRow("1");
    ASSERT_TRUE(ui.shows("rename-list-dialog"));
    EXPECT_EQ(ui.text("rename-list-name"), "Weekly shop");
    // The same check for an owned list: with the dialog open, the delayed single click must not
    // move the app to "/lists/1" behind it.
    clock->advance(std::chrono::milliseconds(400));
    EXPECT_EQ(location(), "/");

    QQuickItem* field = ui.visibleItem("rename-list-name");
    // The field opens with the current name, so it is emptied first and only the typed text
    // counts.
    field->setProperty("text", QString());
    ui.type("rename-list-name", "  Monthly ");
    ui.click("rename-list-save");
    EXPECT_FALSE(ui.shows("rename-list-dialog"));
    // The typed "  Monthly " loses its outer spaces. The row shows the new name while the change
    // is still queued, so it does not wait for the service.
    EXPECT_EQ(ui.text("list-name-1"), "Monthly");
    EXPECT_EQ(engine()->pendingCount(), 1);
}

TEST_F(AppFixture, TheMenusEditEntryRenames)
{
    startSignedIn({listOf("1", "Weekly shop")});
    // Called here for its effect of opening the menu; the entries it returns are not needed.
    rowMenu("1");
    ui.click("list-menu-rename-1");
    ASSERT_TRUE(ui.shows("rename-list-dialog"));
    ui.click("rename-list-save");
    // The same name changes nothing.
    EXPECT_EQ(engine()->pendingCount(), 0);
}

TEST_F(AppFixture, DeletingAsksFirst)
{
    startSignedIn({listOf("1", "Weekly shop"), listOf("3", "Party")});
    rowMenu("3");
    ui.click("list-menu-delete-3");
    ASSERT_TRUE(ui.shows("delete-list-dialog"));
    EXPECT_EQ(ui.find<QObject>("delete-list-dialog")->property("title").toString(), "Delete \"Party\"?");
    ui.click("cancel-delete-list");
    EXPECT_TRUE(ui.shows("list-tile-3"));
    // Cancelling must leave no trace in the queue; the confirmed delete further down adds exactly
    // one change.
    EXPECT_EQ(engine()->pendingCount(), 0);

    rowMenu("3");
    ui.click("list-menu-delete-3");
    ui.click("confirm-delete-list");
    EXPECT_FALSE(ui.shows("list-tile-3"));
    EXPECT_TRUE(ui.shows("list-tile-1"));
    EXPECT_EQ(engine()->pendingCount(), 1);
}

TEST_F(AppFixture, ANewListIsCreatedOnTheServiceAndAnnounced)
{
    startSignedIn({listOf("1", "Weekly shop")});
    ui.click("new-list-button");
    ASSERT_TRUE(ui.shows("new-list-dialog"));
    ui.type("new-list-name", "Party");
    ui.click("new-list-create");
    // The notice depends on an answer from the server, so the test has to wait for it, where a
    // rename shows at once.
    ASSERT_TRUE(ui.waitFor([&] { return snackBars().visible(); }));
    EXPECT_EQ(ui.text("snack-bar-text"), "Created \"Party\"");
    EXPECT_TRUE(ui.shows("list-tile-900"));
    // The button moves up above the notice, so that it stays in reach, and back down after it.
    QQuickItem* button = ui.visibleItem("new-list-button");
    ASSERT_TRUE(button);
    const QRectF notice = ui.sceneRect(ui.visibleItem("snack-bar"));
    // The button keeps the same 16 px gap in both places: above the notice while it shows, above
    // the window's lower edge afterwards.
    EXPECT_EQ(ui.sceneRect(button).bottom(), notice.top() - 16);
    // Creating a list does not go through the queue. The newest recorded request has to be the
    // POST itself, sent with the signed-in person's token.
    const RecordedRequest& post = server.requests().back();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.target, "/api/v1/lists");
    EXPECT_EQ(post.header("authorization").value_or(""), "Bearer t0k");

    // The notice lasts 4000 ms on the fake clock, so the test does not spend that time waiting.
    clock->advance(std::chrono::milliseconds(4000));
    ui.settle();
    EXPECT_FALSE(ui.shows("snack-bar"));
    EXPECT_EQ(ui.sceneRect(button).bottom(), ui.window->height() - 16);
}

TEST_F(AppFixture, ARefusedNewListShowsTheServicesMessage)
{
    // The app takes the message out of the error body and puts it after "Could not create the
    // list: ", so the person reads the service's own words.
    createAnswer = [](const RecordedRequest&) {
        return ScriptedResponse::json(400, R"({"error":{"code":"invalid_name","message":"That name is too long."}})");
    };
    startSignedIn({listOf("1", "Weekly shop")});
    ui.click("new-list-button");
    ui.type("new-list-name", "Party", true);
    ASSERT_TRUE(ui.waitFor([&] { return snackBars().visible(); }));
    EXPECT_EQ(ui.text("snack-bar-text"), "Could not create the list: That name is too long.");
    EXPECT_FALSE(ui.shows("list-tile-900"));
}

TEST_F(AppFixture, CancellingTheNewListDialogDoesNothing)
{
    startSignedIn({listOf("1", "Weekly shop")});
    // Counted after the start, so that requests made while signing in do not blur the check that
    // cancelling sends none.
    const auto before = server.requests().size();
    ui.click("new-list-button");
    ui.type("new-list-name", "Party");
    QTest::keyClick(ui.window.get(), Qt::Key_Escape);
    ui.settle();
    EXPECT_FALSE(ui.shows("new-list-dialog"));
    EXPECT_EQ(server.requests().size(), before);
    EXPECT_FALSE(snackBars().visible());
}

TEST_F(AppFixture, ListsSharedWithThePersonCountTowardsTheServicesLimitOfAllLists)
{
    // Ten owned lists and 190 shared ones make 200. Owning only ten keeps the limit of 100 owned
    // lists out of play, so the refusal can come only from the total. Shared ids start at 1000 to
    // stay clear of the owned ones.
    std::vector<ShoppingList> lists;
    for (int n = 1; n <= 10; ++n)
        lists.push_back({QString::number(n), QStringLiteral("List %1").arg(n), "owner", 1});
    for (int n = 1000; lists.size() < 200u; ++n)
        lists.push_back({QString::number(n), QStringLiteral("Shared %1").arg(n), "member", 1});
    startSignedIn(lists);
    const auto before = server.requests().size();

    ui.click("new-list-button");
    EXPECT_FALSE(ui.shows("new-list-dialog"));
    EXPECT_TRUE(ui.shows("snack-bar"));
    EXPECT_EQ(ui.text("snack-bar-text"), "You can have at most 200 lists, shared ones included. Delete one to make room.");
    // An unchanged count shows that the app refuses by itself from the lists it has loaded,
    // without asking the service.
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(AppFixture, OwnedListsAreLimitedToAHundredButSharedOnesDoNotCount)
{
    std::vector<ShoppingList> lists;
    for (int n = 1; n <= 99; ++n)
        lists.push_back({QString::number(n), QStringLiteral("List %1").arg(n), "owner", 1});
    for (int n = 200; n < 210; ++n)
        lists.push_back({QString::number(n), QStringLiteral("Shared %1").arg(n), "member", 1});
    startSignedIn(lists);

    // 99 owned and 10 shared: one more may be made.
    ui.click("new-list-button");
    ASSERT_TRUE(ui.shows("new-list-dialog"));
    ui.type("new-list-name", "List 100", true);
    ASSERT_TRUE(ui.waitFor([&] { return engine()->lists().size() == 110u; }));
    // The notice about the created list is taken away first, so that the text read below can only
    // be the refusal.
    snackBars().hide();

    ui.click("new-list-button");
    EXPECT_FALSE(ui.shows("new-list-dialog"));
    EXPECT_TRUE(ui.shows("snack-bar"));
    EXPECT_EQ(ui.text("snack-bar-text"), "You can have at most 100 lists. Delete one to make room.");
}

TEST_F(AppFixture, AFailedFirstLoadOffersToTryAgain)
{
    // Set before the start because the first pull happens there; set later, the lists would
    // already be loaded.
    remote->failPull = true;
    startSignedIn({listOf("1", "Weekly shop")});
    ASSERT_TRUE(ui.shows("lists-load-error"));
    EXPECT_TRUE(ui.text("lists-load-error").startsWith("Could not load your lists: "));
    EXPECT_FALSE(ui.shows("new-list-button"));

    // Clearing the flag brings nothing back by itself. The lists appear only because the button
    // asks for another pull.
    remote->failPull = false;
    ui.click("lists-try-again");
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows("list-tile-1"); }));
    EXPECT_FALSE(ui.shows("lists-load-error"));
}

TEST_F(AppFixture, AnEmptyAccountIsInvitedToCreateAList)
{
    startSignedIn({});
    // A load that succeeds with no lists is told apart from one that failed: it shows the
    // invitation and keeps the button for a new list.
    EXPECT_TRUE(ui.shows("lists-empty"));
    EXPECT_EQ(ui.text("lists-empty"), "No lists yet. Create one to get started.");
    EXPECT_TRUE(ui.shows("new-list-button"));
}

TEST_F(AppFixture, PullingDownRunsASync)
{
    startSignedIn({listOf("1", "Weekly shop")});
    const int before = remote->pulls;
    QQuickItem* list = ui.visibleItem("lists-view");
    ASSERT_TRUE(list);
    const QPoint top = ui.centre(ui.visibleItem("list-tile-1"));
    QTest::mousePress(ui.window.get(), Qt::LeftButton, {}, top);
    // The drag is made of 20 moves of 10 px, 200 px in all, because the view follows a pull move
    // by move.
    for (int dy = 10; dy <= 200; dy += 10) {
        QTest::mouseMove(ui.window.get(), top + QPoint(0, dy), 16);
    }
    QTest::mouseRelease(ui.window.get(), Qt::LeftButton, {}, top + QPoint(0, 200), 16);
    ASSERT_TRUE(ui.waitFor([&] { return remote->pulls > before && !ui.shows("lists-refreshing"); }));
}

// A desktop has no finger to pull with: the wheel or the trackpad pulling on
// past the top, and the platform's refresh keys, run the same sync.
struct WheelPull {
    const char* name;
    QPoint pixelDelta;  // a trackpad's
    QPoint angleDelta;  // a wheel's notches, 120 each
    // How many events make up the pull that has to sync: 3 notches of 120 are 360 for the wheel, 8
    // steps of 20 are 160 for the trackpad.
    int events;
    // A trackpad reports where a scroll begins and ends; a wheel sends separate notches without
    // phases.
    bool scrollPhases;
};

// GoogleTest finds this by argument type and prints the case's name in its messages, where it
// would otherwise dump the struct's bytes.
void PrintTo(const WheelPull& pull, std::ostream* os) { *os << pull.name; }

class PullingPastTheTop : public AppFixture, public ::testing::WithParamInterface<WheelPull> {};

TEST_P(PullingPastTheTop, RunsASyncOnlyWhenPulledFarEnough)
{
    const WheelPull pull = GetParam();
    startSignedIn({listOf("1", "Weekly shop")});
    const int before = remote->pulls;
    QQuickItem* list = ui.visibleItem("lists-view");
    ASSERT_TRUE(list);
    const QPointF at = ui.centre(ui.visibleItem("list-tile-1"));
    // Sends one event straight to the window. sendEvent returns only after delivery, so the event
    // can live on the stack.
    const auto wheel = [&](QPoint pixels, QPoint angle, Qt::ScrollPhase phase) {
        QWheelEvent event(at, ui.window->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, phase, false);
        QCoreApplication::sendEvent(ui.window.get(), &event);
    };

    // A scroll down at the top, and a small pull, run nothing.
    wheel(-pull.pixelDelta, -pull.angleDelta, pull.scrollPhases ? Qt::ScrollUpdate : Qt::NoScrollPhase);
    // One step pulls upwards after one step down: 120 for the wheel or 20 for the trackpad, well
    // short of the 360 and 160 that must start a sync.
    wheel(pull.pixelDelta, pull.angleDelta, pull.scrollPhases ? Qt::ScrollUpdate : Qt::NoScrollPhase);
    ui.settle();
    EXPECT_EQ(remote->pulls, before);
    EXPECT_FALSE(ui.shows("lists-refreshing"));
    // Ending the gesture keeps this small pull apart from the full one, which opens with a begin
    // of its own.
    if (pull.scrollPhases)
        wheel({}, {}, Qt::ScrollEnd);

    if (pull.scrollPhases)
        wheel({}, {}, Qt::ScrollBegin);
    for (int i = 0; i < pull.events; ++i)
        wheel(pull.pixelDelta, pull.angleDelta, pull.scrollPhases ? Qt::ScrollUpdate : Qt::NoScrollPhase);
    if (pull.scrollPhases)
        wheel({}, {}, Qt::ScrollEnd);
    ui.settle();
    // The sync may still be running or may already be over at this point, so either sign of it is
    // accepted.
    EXPECT_TRUE(ui.shows("lists-refreshing") || remote->pulls > before);
    // Exactly one more pull is expected: events that arrive after the sync was triggered must not
    // start a second one.
    ASSERT_TRUE(ui.waitFor([&] { return remote->pulls == before + 1 && !ui.shows("lists-refreshing"); }))
        << remote->pulls - before << " syncs, refreshing " << ui.shows("lists-refreshing");
    // The list is still there and at its top.
    EXPECT_TRUE(ui.shows("list-tile-1"));
}

// The last argument names the cases after the struct's name field, which therefore may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(WheelAndTrackpad, PullingPastTheTop,
                         ::testing::Values(WheelPull{"wheel", {}, {0, 120}, 3, false},
                                           WheelPull{"trackpad", {0, 20}, {0, 20}, 8, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The wheel that pulls at the top still scrolls a long list, both ways.
TEST_F(AppFixture, TheWheelStillScrollsALongList)
{
    std::vector<ShoppingList> lists;
    // The names have a vector of their own so that the pointers passed to listOf refer to bytes
    // that live until the test ends.
    std::vector<QByteArray> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("List " + QByteArray::number(i));
    for (int i = 0; i < 40; ++i)
        lists.push_back(listOf(QByteArray::number(i + 1).constData(), names[i].constData()));
    startSignedIn(lists);
    const int before = remote->pulls;
    QQuickItem* list = ui.visibleItem("lists-view");
    ASSERT_TRUE(list);
    const QPointF at = ui.centre(list);
    // Raised by 500 before each event, so the first three notches carry 1500, 2000 and 2500.
    ulong time = 1000;
    // The sign of n gives the direction and its size the number of notches: -3 sends three events
    // of -120, which scroll down the list.
    const auto notches = [&](int n) {
        for (int i = 0; i < std::abs(n); ++i) {
            QWheelEvent event(at, ui.window->mapToGlobal(at), {}, {0, n > 0 ? 120 : -120}, Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // The list takes the wheel's speed from the events' times.
            event.setTimestamp(time += 500);
            QCoreApplication::sendEvent(ui.window.get(), &event);
        }
        ui.settle();
    };
    notches(-3);
    // Scrolling goes on after the events have been delivered, so the position is read only once
    // the list has come to rest.
    ASSERT_TRUE(ui.waitFor([&] { return !list->property("moving").toBool(); }));
    // Measured from originY, because a ListView's content need not start at zero.
    EXPECT_GT(list->property("contentY").toReal(), list->property("originY").toReal() + 10);
    // Back up one notch at a time: the notches that bring the list to its top
    // only scroll it.
    for (int i = 0; i < 12 && !list->property("atYBeginning").toBool(); ++i) {
        // Waiting for rest after each notch keeps the loop's check of the top current. A notch
        // sent when the list is already there would count towards a pull. The bound of 12 ends the
        // loop if the top is never reached.
        notches(1);
        ASSERT_TRUE(ui.waitFor([&] { return !list->property("moving").toBool(); }));
    }
    EXPECT_TRUE(list->property("atYBeginning").toBool());
    EXPECT_EQ(remote->pulls, before);
}

struct RefreshKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

void PrintTo(const RefreshKey& key, std::ostream* os) { *os << key.name; }

class RefreshKeys : public AppFixture, public ::testing::WithParamInterface<RefreshKey> {};

TEST_P(RefreshKeys, RunASync)
{
    startSignedIn({listOf("1", "Weekly shop")});
    const int before = remote->pulls;
    // No item is clicked first, so the shortcut has to work without the list being given focus.
    ui.key(GetParam().key, GetParam().modifiers);
    ASSERT_TRUE(ui.waitFor([&] { return remote->pulls == before + 1 && !ui.shows("lists-refreshing"); }));
}

INSTANTIATE_TEST_SUITE_P(F5AndCtrlR, RefreshKeys,
                         ::testing::Values(RefreshKey{"F5", Qt::Key_F5, Qt::NoModifier},
                                           RefreshKey{"CtrlR", Qt::Key_R, Qt::ControlModifier}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppFixture, LoggingOutOfflineWithUnsentChangesWarnsAndSignsOut)
{
    startSignedIn({listOf("1", "Weekly shop")});
    // Switched only after the start, so the lists are loaded and the rename has something to
    // change but cannot be sent.
    remote->offline = true;
    engine()->renameList(engine()->lists().front(), QStringLiteral("Monthly"));
    ui.settle();
    ui.click("list-menu");
    ui.click("menu-logout");
    ASSERT_TRUE(ui.waitFor([&] { return auth()->state().status() == AuthStatus::signedOut; }));
    ASSERT_TRUE(ui.waitFor([&] { return location() == "/login"; }));
    // The warning outlasts the move to the login screen, drawn once.
    EXPECT_TRUE(ui.shows("login-email"));
    // Both the lists screen and the login screen could draw the notice, so the items are counted
    // as well as checked for visibility.
    EXPECT_EQ(ui.items("snack-bar").size(), 1);
    EXPECT_TRUE(ui.shows("snack-bar"));
    EXPECT_EQ(ui.text("snack-bar-text"),
              "Changes that have not synced stay on this device and sync when you sign in again.");
    clock->advance(std::chrono::milliseconds(4000));
    ui.settle();
    EXPECT_FALSE(ui.shows("snack-bar"));
}

TEST_F(AppFixture, AListPageFollowsTheLoadOfTheLists)
{
    startSignedIn({listOf("1", "Weekly shop")});
    // The lists are loaded and 77 is not among them, so the page can say that the list is gone.
    // Before a load it could not know this, as the next test shows.
    app->push("/lists/77");
    ui.settle();
    EXPECT_TRUE(ui.shows("list-page-message"));
    EXPECT_EQ(ui.text("list-page-message"), "This list is no longer available.");
    // Reached directly, there is nothing to pop: back goes to "/".
    app->go("/lists/77");
    ui.settle();
    ui.click("back-to-lists");
    EXPECT_EQ(location(), "/");
}

TEST_F(AppFixture, AListPageBeforeTheFirstLoadSaysLoading)
{
    // With the first pull failed, the app has no lists yet and cannot tell whether list 1 exists,
    // so its page must not call it unavailable.
    remote->failPull = true;
    startSignedIn({listOf("1", "Weekly shop")});
    app->go("/lists/1");
    ui.settle();
    EXPECT_EQ(ui.text("list-page-message"), QStringLiteral("Loading…"));
    remote->failPull = false;
    // The location does not change here: the page that is already open has to turn from the
    // message into the list once the sync brings it.
    engine()->sync();
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows("list-screen"); }));
    EXPECT_EQ(ui.visibleItem("list-screen")->property("listName").toString(), "Weekly shop");
}

} // namespace
