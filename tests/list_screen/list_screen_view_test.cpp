/*
 * Drives the real list screen with synthetic mouse and key events, then checks the outcome both in
 * the data read back through sync and in the items on screen. Tests seed stores and items through
 * sync and call settle() before they look anything up on screen. Items are found by object names
 * built from a prefix and an id, such as "check-" plus the item's id, so a test first reads the id
 * back by name. Keys go to the window and reach whatever holds the focus, so each test must focus
 * the right field before it types.
 */
#include "guest_list_screen.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The real list screen over a started guest engine, with a small catalog.
class ListScreenView : public GuestListScreen {
protected:
    void SetUp() override
    {
        startEngine();
        // The catalog is tab-separated with a header row. The macro is needed because a fatal
        // assertion inside openScreen() returns only from openScreen(); with it, SetUp() fails too
        // and the test body is not run.
        ASSERT_NO_FATAL_FAILURE(openScreen(parseSuggestions("name\tsection\nMilk\tDairy\nCheddar Cheese\tDairy\nApples\tFruit\n")));
    }
    void TearDown() override
    {
        // The window goes first, so that events left queued by its destruction are drained while
        // the fixture's other members still exist.
        window.reset();
        drainEvents();
    }

    // Asks sync afresh on each call, so a ListItem kept from an earlier call does not show later
    // changes.
    std::vector<ListItem> items() const { return sync->itemsFor(listId); }
    // The first exact, case-sensitive match wins. Tests that dereference the result directly rely
    // on having just added the item.
    std::optional<ListItem> itemNamed(const QString& name) const
    {
        for (const ListItem& i : items())
            if (i.name == name)
                return i;
        return std::nullopt;
    }
    // Gives nullopt both for an item without a section and for a section id the list does not
    // know. Either way a comparison with an expected name fails instead of crashing.
    std::optional<QString> sectionNameOf(const ListItem& i) const
    {
        for (const Section& s : sync->sectionsFor(listId))
            if (i.sectionId == s.id)
                return s.name;
        return std::nullopt;
    }
    // An unknown name gives a null string rather than an optional, so the result can go straight
    // into object names and addItem().
    QString storeIdNamed(const QString& name) const
    {
        for (const Store& s : sync->storesFor(listId))
            if (s.name == name)
                return s.id;
        return {};
    }
    void click(QQuickItem* target, Qt::MouseButton button = Qt::LeftButton)
    {
        // A failed assertion here leaves only this helper: the test is marked as failed but
        // continues after the call.
        ASSERT_TRUE(target);
        // The event goes to the window at the target's centre, not to the target itself, so an
        // item covering that point would receive the click, as it would for a user.
        QTest::mouseClick(window.get(), button, {}, at(target, {target->width() / 2, target->height() / 2}));
        settle();
    }
    void clickKey(const QString& key, Qt::MouseButton button = Qt::LeftButton)
    {
        // The temporary Latin-1 bytes live until the end of the full expression, so the pointer
        // stays valid for the whole lookup.
        click(item(key.toLatin1().constData()), button);
    }
    void focusField()
    {
        clickKey("add-item-field");
        ASSERT_TRUE(item("add-item-field")->hasActiveFocus());
    }
    // Sends one key click per character and settles only after the last. The text must be Latin-1,
    // since toLatin1() turns any other character into 0.
    void typeText(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(window.get(), c.toLatin1());
        settle();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = {})
    {
        QTest::keyClick(window.get(), k, m);
        settle();
    }
    QString fieldText() { return item("add-item-field")->property("text").toString(); }
    // isVisible() is the effective visibility, so a panel inside a hidden parent counts as not
    // shown.
    bool panelShown() { return item("add-item-suggestions")->isVisible(); }
    QString snackText() { return item("snack-bar-text")->property("text").toString(); }
};

TEST_F(ListScreenView, TypingAndEnterAddsWithTheGuessedSection)
{
    focusField();
    // Differs from the catalog's "Cheddar Cheese" in case and by the plural "s", so an exact
    // comparison would not find it.
    typeText("cheddar cheeses");
    EXPECT_TRUE(panelShown());
    key(Qt::Key_Return);
    const auto added = itemNamed("Cheddar Cheese");
    ASSERT_TRUE(added) << "stem match adds the catalog name";
    EXPECT_EQ(sectionNameOf(*added), QString("Dairy"));
    EXPECT_EQ(fieldText(), "");
    EXPECT_TRUE(item("add-item-field")->hasActiveFocus());

    // Typed without another click, which works only because the field kept the focus after the
    // first add. The catalog has no such entry, so the name is saved as typed but with capitals.
    typeText("goat yoghurt");
    ASSERT_TRUE(item("add-item-guess")->isVisible());
    key(Qt::Key_Return);
    ASSERT_TRUE(itemNamed("Goat Yoghurt"));
    settle();
    // Looks for the row by id, which shows that the item reached the screen and not just the data.
    EXPECT_TRUE(item(("item-" + itemNamed("Goat Yoghurt")->id).toLatin1().constData()));
}

TEST_F(ListScreenView, PanelKeys)
{
    focusField();
    typeText("e");
    ASSERT_TRUE(panelShown());
    key(Qt::Key_Down);
    EXPECT_EQ(screen->addField()->state().keyboardIndex(), 0);
    // Up from row 0 leaves the suggestions again; -1 means that no row is selected.
    key(Qt::Key_Up);
    EXPECT_EQ(screen->addField()->state().keyboardIndex(), -1);
    // Pressed while the index is -1, so completing does not depend on a row having been chosen
    // with the arrows.
    key(Qt::Key_Tab);
    EXPECT_FALSE(fieldText().isEmpty());
    EXPECT_NE(fieldText(), "e");
    EXPECT_TRUE(items().empty()) << "Tab completes without adding";
    // Escape closes the panel only; the field must keep the focus so that typing can go on.
    key(Qt::Key_Escape);
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(item("add-item-field")->hasActiveFocus());
}

TEST_F(ListScreenView, CheckingMovesToTheCheckedGroupAndBack)
{
    sync->addItem(listId, "Milk", QString("Dairy"));
    settle();
    const QString id = itemNamed("Milk")->id;
    clickKey("check-" + id);
    EXPECT_TRUE(itemNamed("Milk")->checked);
    EXPECT_TRUE(item("checked-header")->isVisible());
    EXPECT_EQ(screen->model()->checkedItems()->rowOf(id), 0);
    // The id does not change when an item is checked, so the same object name now finds the box in
    // the checked group. Milk is the only checked item, and unchecking it must hide the whole
    // group.
    clickKey("check-" + id);
    EXPECT_FALSE(itemNamed("Milk")->checked);
    EXPECT_FALSE(item("checked-group")->isVisible());
}

TEST_F(ListScreenView, NewStoreMovesAboveANoticeAndBackAfterIt)
{
    sync->addItem(listId, "Milk", QString("Dairy"));
    settle();
    QQuickItem* newStore = item("new-store-button");
    ASSERT_TRUE(newStore);
    // Measured before the notice appears, as the resting place the button must return to exactly.
    const qreal bottom = QuickWindow::sceneRect(newStore).bottom();
    const QString id = itemNamed("Milk")->id;
    // The right click opens the row's menu, which holds the delete entry clicked next.
    clickKey("item-" + id, Qt::RightButton);
    clickKey("item-delete-" + id);
    ASSERT_EQ(snackText(), "Deleted Milk");
    // The button keeps a gap of 16 above the notice: with the notice's top at 700, its bottom is
    // at 684. The comparison is exact, so any movement must be over when settle() returns.
    EXPECT_EQ(QuickWindow::sceneRect(newStore).bottom(), QuickWindow::sceneRect(item("snack-bar")).top() - 16);
    clickKey("snack-bar-action");
    EXPECT_EQ(QuickWindow::sceneRect(newStore).bottom(), bottom);
}

TEST_F(ListScreenView, DeleteWithUndoRestoresNameStoreSectionAndNotes)
{
    sync->createStore(listId, "Aldi");
    // The store has to exist before the item, because addItem() takes its id.
    const QString store = storeIdNamed("Aldi");
    sync->addItem(listId, "Milk", QString("Dairy"), store);
    sync->setNotes(listId, *itemNamed("Milk"), QString("2 l"));
    settle();
    const QString id = itemNamed("Milk")->id;
    clickKey("item-" + id, Qt::RightButton);
    clickKey("item-delete-" + id);
    EXPECT_FALSE(itemNamed("Milk"));
    EXPECT_EQ(snackText(), "Deleted Milk");
    clickKey("snack-bar-action");
    // Looked up by name again, so the test does not require the restored item to have its old id.
    const auto back = itemNamed("Milk");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->storeId, store);
    EXPECT_EQ(sectionNameOf(*back), QString("Dairy"));
    EXPECT_EQ(back->notes, QString("2 l"));
}

TEST_F(ListScreenView, DropOnAnotherStoreMovesWithUndoAndOwnBlockDoesNothing)
{
    sync->createStore(listId, "Aldi");
    sync->createStore(listId, "Boots");
    const QString aldi = storeIdNamed("Aldi"), boots = storeIdNamed("Boots");
    sync->addItem(listId, "Milk", QString("Dairy"), aldi);
    settle();
    // A copy from before the drags; its id and section id name the items looked up below.
    const ListItem milk = *itemNamed("Milk");
    QQuickItem* row = item(("item-" + milk.id).toLatin1().constData());
    QQuickItem* bootsHeader = item(("store-" + boots).toLatin1().constData());
    QQuickItem* ownBlock = item(("section-block-" + *milk.sectionId).toLatin1().constData());
    ASSERT_TRUE(row && bootsHeader && ownBlock);

    // Taken once for both drags. It still holds for the second because the first must leave the
    // row where it was.
    const QPoint start = at(row, {row->width() / 2, row->height() / 2});
    // Moves in ten steps, since a drag is recognised from movement between press and release.
    // Multiplying before dividing makes the last step land exactly on the end: for a distance of
    // 55, step 1 moves 6 after rounding and step 10 moves 55.
    auto dragTo = [&](QPoint end) {
        press(start);
        for (int step = 1; step <= 10; ++step)
            moveTo(start + (end - start) * step / 10);
        release(end);
        settle();
    };
    // Ten pixels below the top of the block Milk already stands in: no change of store, and no
    // notice offering to undo one.
    dragTo(at(ownBlock, {ownBlock->width() / 2, 10}));
    EXPECT_EQ(itemNamed("Milk")->storeId, aldi);
    EXPECT_FALSE(item("snack-bar")->isVisible());

    dragTo(at(bootsHeader, {bootsHeader->width() / 2, bootsHeader->height() / 2}));
    EXPECT_EQ(itemNamed("Milk")->storeId, boots);
    EXPECT_EQ(snackText(), "Moved Milk");
    clickKey("snack-bar-action");
    EXPECT_EQ(itemNamed("Milk")->storeId, aldi);
    // Compared by name, so the section may have another id after the move and its undo.
    EXPECT_EQ(sectionNameOf(*itemNamed("Milk")), QString("Dairy"));
}

TEST_F(ListScreenView, RenamingASectionToASiblingsNameMerges)
{
    sync->createStore(listId, "Aldi");
    const QString aldi = storeIdNamed("Aldi");
    sync->addItem(listId, "Milk", QString("Dairy"), aldi);
    sync->addItem(listId, "Bread", QString("Bakery"), aldi);
    settle();
    const QString bakery = *itemNamed("Bread")->sectionId;
    QQuickItem* header = item(("section-" + bakery).toLatin1().constData());
    ASSERT_TRUE(header);
    // Headers share the object name "group-title", so the search starts at this header and not at
    // the window.
    QQuickItem* title = header->findChild<QQuickItem*>("group-title");
    ASSERT_TRUE(title);
    const QPoint p = at(title, {10, title->height() / 2});
    // Two clicks on the same point, with no settle() between them, turn the title into the rename
    // field.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, p);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, p);
    settle();
    QQuickItem* field = header->findChild<QQuickItem*>("rename-field");
    ASSERT_TRUE(field && field->isVisible());
    // Emptied first, so that the typed name replaces "Bakery" instead of being added to it.
    field->setProperty("text", QString());
    typeText("Dairy");
    key(Qt::Key_Return);
    // Compares two fresh reads, so it holds whichever of the two sections survives the merge.
    EXPECT_EQ(itemNamed("Bread")->sectionId, itemNamed("Milk")->sectionId);
}

TEST_F(ListScreenView, EditDialogSavesTrimmedNameAndNote)
{
    sync->addItem(listId, "Milk");
    settle();
    const QString id = itemNamed("Milk")->id;
    clickKey("item-" + id, Qt::RightButton);
    clickKey("item-edit-" + id);
    QQuickItem* name = item("item-edit-name-field");
    ASSERT_TRUE(name);
    // The field takes the focus once the dialog's opening transition ends.
    for (int i = 0; i < 100 && !name->hasActiveFocus(); ++i)
        QTest::qWait(10);
    // The loop above waits at most 100 times 10 ms, about a second. Without the focus, the keys
    // typed below would go elsewhere.
    ASSERT_TRUE(name->hasActiveFocus());
    name->setProperty("text", QString());
    settle();
    // An empty name cannot be saved.
    EXPECT_FALSE(item("item-edit-save")->isEnabled());
    typeText(" Oat Milk ");
    // The click moves the focus, so the next text goes into the notes and not into the name.
    clickKey("item-edit-notes-field");
    typeText(" 1 l ");
    clickKey("item-edit-save");
    // The lookup is exact, so finding "Oat Milk" proves that the blanks typed around it were
    // removed.
    const auto saved = itemNamed("Oat Milk");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->notes, QString("1 l"));
}

TEST_F(ListScreenView, MoveDialogOfAGuestOffersStoresAndMovesWithUndo)
{
    sync->createStore(listId, "Aldi");
    sync->createStore(listId, "Boots");
    const QString aldi = storeIdNamed("Aldi"), boots = storeIdNamed("Boots");
    sync->addItem(listId, "Milk", QString("Dairy"), aldi);
    settle();
    const ListItem milk = *itemNamed("Milk");
    clickKey("item-" + milk.id, Qt::RightButton);
    clickKey("item-move-" + milk.id);
    EXPECT_TRUE(item(("move-dest-section-" + *milk.sectionId).toLatin1().constData()));
    EXPECT_TRUE(item("move-new-store"));
    // Searches the window directly, because a guest must not be offered a new list and the object
    // is expected to be missing.
    EXPECT_FALSE(window->findChild<QObject*>("move-new-list"));
    clickKey("move-dest-store-" + boots);
    EXPECT_EQ(itemNamed("Milk")->storeId, boots);
    // Only a store was chosen as the destination, yet the item must keep a section of the same
    // name there.
    EXPECT_EQ(sectionNameOf(*itemNamed("Milk")), QString("Dairy"));
    EXPECT_EQ(snackText(), "Moved Milk");
}


TEST_F(ListScreenView, DroppingASectionHeaderMovesItsBlockAtOnce)
{
    sync->createStore(listId, "Aldi");
    const QString aldi = storeIdNamed("Aldi");
    sync->addItem(listId, "Milk", QString("Dairy"), aldi);
    sync->addItem(listId, "Bread", QString("Bakery"), aldi);
    settle();
    const QString dairy = *itemNamed("Milk")->sectionId, bakery = *itemNamed("Bread")->sectionId;
    QQuickItem* dairyBlock = item(("section-block-" + dairy).toLatin1().constData());
    QQuickItem* bakeryBlock = item(("section-block-" + bakery).toLatin1().constData());
    ASSERT_TRUE(dairyBlock && bakeryBlock);
    // The drag only proves something if Dairy starts above Bakery.
    ASSERT_LT(sceneRect(dairyBlock).top(), sceneRect(bakeryBlock).top());
    const qreal firstTop = sceneRect(dairyBlock).top();

    // Bakery's header is dragged into the upper half of the Dairy block.
    QQuickItem* title = item(("section-" + bakery).toLatin1().constData())->findChild<QQuickItem*>("group-title");
    ASSERT_TRUE(title);
    const QPoint start = at(title, {20, title->height() / 2});
    // Six pixels below the block's top, which lands in its upper half and so means "before Dairy".
    const QPoint end = at(dairyBlock, {dairyBlock->width() / 2, 6});
    press(start);
    for (int step = 1; step <= 10; ++step)
        moveTo(start + (end - start) * step / 10);
    release(end);
    settle();
    ASSERT_EQ(screen->model()->storeGroups()->blocksAt(0)->blockAt(0).section.id, bakery) << "the new order is saved";

    // The blocks stand in the new order on screen, without anything else
    // having to lay the list out again.
    EXPECT_EQ(sceneRect(bakeryBlock).top(), firstTop);
    EXPECT_GT(sceneRect(dairyBlock).top(), sceneRect(bakeryBlock).bottom());
}

struct OutsideClick {
    // Also becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores only.
    const char* name;
    // Where the click lands: on Milk's row, or on the empty list below the groups.
    bool onRow;
};

// Found by GoogleTest through the parameter's namespace; without it, a failure would print the
// struct as raw bytes.
void PrintTo(const OutsideClick& c, std::ostream* os) { *os << c.name; }

class HeaderRenameFinishes : public ListScreenView, public ::testing::WithParamInterface<OutsideClick> {};

TEST_P(HeaderRenameFinishes, ByAClickOutsideTheField)
{
    sync->createStore(listId, "Aldi");
    const QString aldi = storeIdNamed("Aldi");
    sync->addItem(listId, "Milk", QString("Dairy"), aldi);
    settle();
    QQuickItem* header = item(("store-" + aldi).toLatin1().constData());
    ASSERT_TRUE(header);
    QQuickItem* title = header->findChild<QQuickItem*>("group-title");
    const QPoint p = at(title, {10, title->height() / 2});
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, p);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, p);
    settle();
    QQuickItem* field = header->findChild<QQuickItem*>("rename-field");
    ASSERT_TRUE(field && field->isVisible());
    // Puts the cursor behind the existing name and clears any selection, so the typed text is
    // appended: "Aldi" becomes "Aldi North".
    key(Qt::Key_End);
    typeText(" North");

    if (GetParam().onRow) {
        QQuickItem* row = item(("item-title-" + itemNamed("Milk")->id).toLatin1().constData());
        ASSERT_TRUE(row);
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, at(row, {row->width() - 4, row->height() / 2}));
    } else {
        QQuickItem* body = item("list-body");
        // This point has to lie below the groups, which the single item ensures by keeping them
        // short. In a body of 480 by 700 it would be (160, 500).
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, at(body, {body->width() / 3, body->height() - 200}));
    }
    settle();
    EXPECT_EQ(sync->storesFor(listId).front().name, "Aldi North");
    // Passes whether the field was destroyed or merely hidden, hence the null check before
    // isVisible().
    EXPECT_FALSE(header->findChild<QQuickItem*>("rename-field") && header->findChild<QQuickItem*>("rename-field")->isVisible());
    EXPECT_TRUE(title->isVisible());
}

// The generator appends the parameter's name, giving tests such as
// Clicks/HeaderRenameFinishes.ByAClickOutsideTheField/onARow.
INSTANTIATE_TEST_SUITE_P(Clicks, HeaderRenameFinishes,
                         ::testing::Values(OutsideClick{"onARow", true}, OutsideClick{"onTheListBackground", false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ListScreenView, EscapeCancelsAHeaderRenameAndAClickAfterwardsChangesNothing)
{
    sync->createStore(listId, "Aldi");
    const QString aldi = storeIdNamed("Aldi");
    sync->addItem(listId, "Milk", QString("Dairy"), aldi);
    settle();
    QQuickItem* header = item(("store-" + aldi).toLatin1().constData());
    ASSERT_TRUE(header);
    QQuickItem* title = header->findChild<QQuickItem*>("group-title");
    const QPoint p = at(title, {10, title->height() / 2});
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, p);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, p);
    settle();
    // Leaves an unsaved change, so that there is something for Escape to discard.
    typeText("x");
    key(Qt::Key_Escape);
    QQuickItem* body = item("list-body");
    // The same click saves a rename that is still open, so an unchanged name shows that Escape
    // really ended it.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, at(body, {body->width() / 3, body->height() - 200}));
    settle();
    EXPECT_EQ(sync->storesFor(listId).front().name, "Aldi");
    EXPECT_TRUE(title->isVisible());
}

TEST_F(ListScreenView, WordsTypedForANewStoreAndAHeaderRenameAreCapitalised)
{
    // "New store": the dialog's field capitalises each word typed.
    clickKey("new-store-button");
    QQuickItem* name = item("new-store-name");
    ASSERT_TRUE(name);
    for (int i = 0; i < 100 && !name->hasActiveFocus(); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(name->hasActiveFocus());
    typeText("city pharmacy");
    EXPECT_EQ(name->property("text").toString(), "City Pharmacy");
    key(Qt::Key_Return);
    // Fatal, because front() on an empty list would be undefined.
    ASSERT_EQ(sync->storesFor(listId).size(), 1u);
    EXPECT_EQ(sync->storesFor(listId).front().name, "City Pharmacy");

    // Renaming a header in place: the typed words, not the name already there.
    const QString store = sync->storesFor(listId).front().id;
    // Without a section, the item stands under the store's "no-section-" header, which is the one
    // renamed below.
    sync->addItem(listId, "Plasters", std::nullopt, store);
    settle();
    QQuickItem* header = item(("no-section-" + store).toLatin1().constData());
    ASSERT_TRUE(header);
    QQuickItem* title = header->findChild<QQuickItem*>("group-title");
    const QPoint p = at(title, {10, title->height() / 2});
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, p);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, p);
    settle();
    QQuickItem* field = header->findChild<QQuickItem*>("rename-field");
    ASSERT_TRUE(field && field->isVisible());
    // Selects the whole title so that typing replaces it. The text has to arrive as key presses,
    // since the capitals are applied to typed words.
    key(Qt::Key_A, Qt::ControlModifier);
    typeText("first aid");
    EXPECT_EQ(field->property("text").toString(), "First Aid");
    key(Qt::Key_Return);
    // No section was created before, so the only one must come from renaming the header.
    ASSERT_EQ(sync->sectionsFor(listId).size(), 1u);
    EXPECT_EQ(sync->sectionsFor(listId).front().name, "First Aid");
}

} // namespace
