// The move dialog inside the app: its rows for a guest and for a signed-in
// user, and the moves to another list and to a new list, against the real
// reference list service.
#include "list_screen_app/signed_in_fixture.h"

#include "vantrel_core/platform/json_read.h"

#include <algorithm>

namespace {

/// The visible rows of the open move dialog, top to bottom, by key.
QStringList dialogRows(QQuickItem* root)
{
    std::vector<QQuickItem*> rows;
    // The lambda sits in a std::function so that it can call itself. It follows childItems, the
    // visual tree, and keeps walking below items that are not rows.
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        const QString name = item->objectName();
        // isVisible() is also false for an item under a hidden parent, so while no dialog shows
        // the result is empty. openMoveDialog waits on exactly that. The prefix "move-new-" covers
        // the rows for a new section, a new store and a new list.
        if (item->isVisible()
            && (name.startsWith(u"move-dest-store-") || name.startsWith(u"move-dest-section-")
                || name.startsWith(u"move-dest-list-") || name.startsWith(u"move-new-") || name == u"move-divider"))
            rows.push_back(item);
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    walk(root);
    // The walk yields tree order, which need not be the order on screen, so the rows are sorted by
    // their scene height. This relies on no two rows sharing a y, as std::sort leaves equal
    // elements in no fixed order.
    std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
    });
    QStringList keys;
    for (QQuickItem* row : rows)
        keys << row->objectName();
    return keys;
}

/// The rows whose check mark shows.
QStringList checkedRows(const QuickWindow& ui, const QStringList& rows)
{
    QStringList checked;
    for (const QString& key : rows)
        if (QQuickItem* row = ui.visibleItem(key))
            if (auto* mark = row->findChild<QQuickItem*>(QStringLiteral("move-dest-check")); mark && mark->isVisible())
                checked << key;
    return checked;
}

class MoveDialogInApp : public ListScreenSignedIn {
protected:
    QQuickItem* root()
    {
        // Climbs to the topmost item so that dialogRows also reaches what lies beside the content
        // item, as popups in an overlay can.
        QQuickItem* r = ui.window->contentItem();
        while (r->parentItem())
            r = r->parentItem();
        return r;
    }
    void openMoveDialog(const QString& listId, const QString& itemName)
    {
        const auto item = itemNamed(listId, itemName);
        ASSERT_TRUE(item);
        // The right click has to come first, as it brings up the menu holding this item's move
        // entry. The final wait means that callers can read the rows straight away.
        ui.click("item-" + item->id, Qt::RightButton);
        ui.click("item-move-" + item->id);
        ASSERT_TRUE(ui.waitFor([&] { return !dialogRows(root()).isEmpty(); }));
    }
    QString snackText() { return ui.text(QStringLiteral("snack-bar-text")); }

    /// Ann's "Weekly Shop" with Milk in Aldi's Dairy, Bread in Aldi's Bakery
    /// and an empty store Boots, as the service holds it.
    ShoppingList weeklyShopOnTheService()
    {
        // Stores come before items because addItem takes a store id. Sections need no such step:
        // naming Dairy or Bakery in addItem is enough for sectionNamed to find them later.
        const ShoppingList weekly = createList(QStringLiteral("Weekly Shop"));
        engine()->createStore(weekly.id, QStringLiteral("Aldi"));
        engine()->createStore(weekly.id, QStringLiteral("Boots"));
        const QString aldi = storeNamed(weekly.id, QStringLiteral("Aldi"));
        engine()->addItem(weekly.id, QStringLiteral("Milk"), QStringLiteral("Dairy"), aldi);
        engine()->addItem(weekly.id, QStringLiteral("Bread"), QStringLiteral("Bakery"), aldi);
        syncNow();
        // An EXPECT, because an ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(engine()->pendingCount(), 0);
        return weekly;
    }
};

TEST_F(MoveDialogInApp, RowsOfAGuestAreTheStoresAndTheItemsOwnSections)
{
    openGuestList();
    const QString list = OfflineSync::guestListId;
    engine()->createStore(list, QStringLiteral("Aldi"));
    engine()->createStore(list, QStringLiteral("Boots"));
    // Relies on storesFor giving the stores in the order they were created.
    const QString aldi = engine()->storesFor(list)[0].id, boots = engine()->storesFor(list)[1].id;
    engine()->addItem(list, QStringLiteral("Milk"), QStringLiteral("Dairy"), aldi);
    // Gives Boots a section of its own. Without it the test could not show that only the sections
    // of the item's own store are offered.
    engine()->addItem(list, QStringLiteral("Soap"), QStringLiteral("Soap"), boots);
    ui.settle();
    QString dairy;
    for (const Section& s : engine()->sectionsFor(list))
        if (s.name == u"Dairy")
            dairy = s.id;

    openMoveDialog(list, QStringLiteral("Milk"));
    const QStringList rows = dialogRows(root());
    // The new-section row closes the block of the item's own store, so it stands before Boots, and
    // the new-store row comes after the last store.
    EXPECT_EQ(rows, QStringList({"move-dest-store-" + aldi, "move-dest-section-" + dairy, "move-new-section",
                                 "move-dest-store-" + boots, "move-new-store"}))
        << "no divider, no lists, no \"New list\"; Boots' sections are not offered";
    // Milk is in Aldi as well as in Dairy, but only the section, the more exact place, is checked.
    EXPECT_EQ(checkedRows(ui, rows), QStringList{"move-dest-section-" + dairy});
}

TEST_F(MoveDialogInApp, RowsOfASignedInUserAddTheOtherListsAndMoveToOneOfThem)
{
    signIn();
    const ShoppingList weekly = weeklyShopOnTheService();
    const ShoppingList spare = createList(QStringLiteral("New List 1"));
    // Bea shares her list with Ann.
    const ServiceAccount bea = service->registerUser(QStringLiteral("bea@example.com"));
    const auto party = awaitTask(service->client(bea.token)->post(QStringLiteral("/v1/lists"), Json{{"name", "Party"}}));
    ASSERT_TRUE(party);
    const QString partyId = json::requireString(*party, "id");
    awaitTask(service->client(bea.token)
                  ->post(QStringLiteral("/v1/lists/%1/members").arg(partyId), Json{{"email", "ann@example.com"}}));
    // Party was made on the service behind the engine's back, so Ann's engine learns of it only
    // through this sync.
    syncNow();

    // The ids are looked up after the syncs and not kept from the setup, since a sync can replace
    // ids made locally with the service's.
    const QString aldi = storeNamed(weekly.id, QStringLiteral("Aldi"));
    const QString boots = storeNamed(weekly.id, QStringLiteral("Boots"));
    const QString dairy = sectionNamed(weekly.id, QStringLiteral("Dairy"));
    const QString bakery = sectionNamed(weekly.id, QStringLiteral("Bakery"));
    QStringList sectionRows;
    // The expected section and list rows are built in the engine's own order, so the test demands
    // that the dialog keeps that order. The asserts on size and content guard against comparing
    // with lists that are short or wrong.
    for (const Section& s : engine()->sectionsFor(weekly.id))
        if (s.storeId == aldi)
            sectionRows << "move-dest-section-" + s.id;
    ASSERT_EQ(sectionRows.size(), 2);
    ASSERT_TRUE(sectionRows.contains("move-dest-section-" + dairy) && sectionRows.contains("move-dest-section-" + bakery));
    QStringList listRows;
    for (const ShoppingList& l : engine()->lists())
        if (l.id != weekly.id)
            listRows << "move-dest-list-" + l.id;
    ASSERT_EQ(listRows.size(), 2) << "Ann's other list and Bea's, not the one shown";
    ASSERT_TRUE(listRows.contains("move-dest-list-" + spare.id) && listRows.contains("move-dest-list-" + partyId));

    openList(weekly.id);
    openMoveDialog(weekly.id, QStringLiteral("Milk"));
    const QStringList rows = dialogRows(root());
    // Ten rows in all: Aldi, its 2 sections, then new section, Boots, new store and the divider,
    // then 2 lists and the new-list row.
    EXPECT_EQ(rows, QStringList({"move-dest-store-" + aldi}) + sectionRows
                        + QStringList({"move-new-section", "move-dest-store-" + boots, "move-new-store",
                                       "move-divider"})
                        + listRows + QStringList({"move-new-list"}));
    EXPECT_EQ(checkedRows(ui, rows), QStringList{"move-dest-section-" + dairy});

    // To Bea's list: it leaves this list at once and shows there once the
    // service has it.
    ui.click("move-dest-list-" + partyId);
    // Checked without a wait or a sync: a move to a list that exists takes effect in the engine
    // first.
    EXPECT_EQ(snackText(), "Moved Milk to Party");
    EXPECT_FALSE(itemNamed(weekly.id, QStringLiteral("Milk")));
    syncNow();
    EXPECT_TRUE(itemNamed(partyId, QStringLiteral("Milk")));
    // Read from the service and not from the engine, so it shows that the move was really sent.
    const ListData held = serviceData();
    const auto names = [&](const QString& listId) {
        QStringList out;
        // at() throws for a missing key. With this check a list without an entry gives no names,
        // and the comparison fails with a readable message instead.
        if (held.items.count(listId))
            for (const ListItem& i : held.items.at(listId))
                out << i.name;
        return out;
    };
    EXPECT_EQ(names(partyId), QStringList{"Milk"});
    EXPECT_EQ(names(weekly.id), QStringList{"Bread"});
}

TEST_F(MoveDialogInApp, NewListIsCreatedOnTheServiceAndTheItemMovesThere)
{
    signIn();
    const ShoppingList weekly = weeklyShopOnTheService();
    // The gap between 1 and 3 shows which number is picked: the lowest free one gives 2, while the
    // highest plus one would give 4.
    createList(QStringLiteral("New List 1"));
    createList(QStringLiteral("New List 3"));
    openList(weekly.id);

    openMoveDialog(weekly.id, QStringLiteral("Milk"));
    ui.click(QStringLiteral("move-new-list"));
    // Unlike a move to an existing list, this one needs an answer from the service before the item
    // can move, hence the wait.
    ASSERT_TRUE(ui.waitFor([&] { return snackText() == "Moved Milk to New List 2"; }));
    QString created;
    for (const ShoppingList& l : engine()->lists())
        if (l.name == u"New List 2")
            created = l.id;
    ASSERT_FALSE(created.isEmpty());
    EXPECT_FALSE(created.startsWith(u"local-")) << "made by the service, not queued";
    EXPECT_FALSE(itemNamed(weekly.id, QStringLiteral("Milk")));

    syncNow();
    const ListData held = serviceData();
    ASSERT_EQ(held.items.count(created), 1u);
    ASSERT_EQ(held.items.at(created).size(), 1u);
    EXPECT_EQ(held.items.at(created).front().name, "Milk");

    // Undo brings it back to the list shown.
    ASSERT_TRUE(itemNamed(created, QStringLiteral("Milk"))) << "the service reported it there";
    // The move has already been synced, so Undo has to move the item back on the service too, not
    // just drop a queued change. The sync after it carries that over.
    ui.click(QStringLiteral("snack-bar-action"));
    EXPECT_FALSE(itemNamed(created, QStringLiteral("Milk")));
    syncNow();
    EXPECT_TRUE(itemNamed(weekly.id, QStringLiteral("Milk")));
}

TEST_F(MoveDialogInApp, NewListThatTheServiceCannotCreateMovesNothingAndSaysWhy)
{
    signIn();
    const ShoppingList weekly = weeklyShopOnTheService();
    openList(weekly.id);
    // Goes offline only now, because the setup needs the service to create and fill the list.
    proxy->setOffline(true);

    openMoveDialog(weekly.id, QStringLiteral("Milk"));
    ui.click(QStringLiteral("move-new-list"));
    // Waits for whatever text comes, so that a wrong message fails in the comparison below and
    // shows its words, not as a timeout.
    ASSERT_TRUE(ui.waitFor([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), "Could not reach the server. Check your connection.");
    EXPECT_FALSE(ui.visibleItem(QStringLiteral("snack-bar-action"))) << "no Undo";
    EXPECT_TRUE(itemNamed(weekly.id, QStringLiteral("Milk")));
    // Only Weekly Shop: the failed attempt leaves no local list waiting to be sent.
    EXPECT_EQ(engine()->lists().size(), 1u);
    // The snack bar's time runs on the test's clock, so moving it on by 4 s ends the message
    // without a real wait.
    clock->advance(std::chrono::seconds(4));
    ui.settle();
    EXPECT_FALSE(ui.shows(QStringLiteral("snack-bar")));

    proxy->setOffline(false);
    // The service agrees: coming back online does not bring the refused list into being.
    EXPECT_EQ(serviceData().lists.size(), 1u);
}

} // namespace
