// The sync status panel of a guest, opened from the list screen's bar: it says
// the lists stay on this device, offers no sync, and its settings list gives
// back the items hidden from the empty add field's offer.
#include "list_screen_app/list_app_fixture.h"

#include "vantrel_pantrix/features/items/intelligence/hidden_suggestions.h"

namespace {

class SyncPanelGuest : public ListScreenApp {};

TEST_F(SyncPanelGuest, SaysTheListsStayOnThisDeviceAndShowsHiddenItemsAgain)
{
    openGuestList();
    auto hidden = app->container().read(hiddenSuggestionsProvider);
    ASSERT_TRUE(hidden);
    hidden->hide(QStringLiteral("Milk"));
    hidden->hide(QStringLiteral("Bread"));

    ui.click("list-sync-status");
    ASSERT_TRUE(ui.waitFor([&] { return ui.shows(QStringLiteral("sync-status")); }));
    EXPECT_EQ(location(), "/sync");
    EXPECT_TRUE(ui.text("sync-guest").contains("your lists stay on this device"));
    EXPECT_EQ(ui.text("sync-state"), "On this device only");
    EXPECT_FALSE(ui.shows("sync-now"));
    EXPECT_FALSE(ui.shows("sync-queue-empty"));
    EXPECT_FALSE(ui.shows("sync-refused-empty"));
    EXPECT_EQ(ui.text("sync-hidden-0"), "Milk");
    EXPECT_EQ(ui.text("sync-hidden-1"), "Bread");

    ui.click("sync-unhide-0");
    EXPECT_EQ(hidden->names(), QStringList{"Bread"});
    EXPECT_EQ(ui.text("sync-hidden-0"), "Bread");
    ui.click("sync-unhide-0");
    EXPECT_TRUE(hidden->names().isEmpty());
    EXPECT_TRUE(ui.shows("sync-hidden-empty"));

    // Kept for the account: the next start reads the same.
    hidden->hide(QStringLiteral("Eggs"));
    EXPECT_EQ(HiddenSuggestions(OfflineSync::guestUserId, preferences).names(), QStringList{"Eggs"});

    ui.click("sync-back");
    EXPECT_EQ(location(), "/lists/" + OfflineSync::guestListId);
}

} // namespace
