// The paste confirmation on the real list screen, driven by keys and clicks.
#include "list_screen/guest_list_screen.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Twelve lines with bullets, numbers, check boxes, quantities, a blank line and
// "Milk", which is on the list already.
const char* const twelveLines = "- milk\n"
                                "* eggs\n"
                                "1. bread\n"
                                "2. 2 x apples\n"
                                "[ ] bananas\n"
                                "\xE2\x80\xA2 butter\n"
                                "\n"
                                "cheddar cheese (200 g)\n"
                                "3) rice\n"
                                "- [ ] pasta\n"
                                "tomatoes\n"
                                "onions\n"
                                "garlic\n";

// Each test starts with one store, Aldi, and one unchecked item, Milk. The counts below build on
// that one item.
class PasteView : public GuestListScreen {
protected:
    void SetUp() override
    {
        // Comes first because sync is used right after it. The store and the item are then drained
        // through before the screen opens on them.
        startEngine();
        sync->createStore(listId, "Aldi");
        sync->addItem(listId, "Milk", QString("Dairy"));
        drainEvents();
        // The catalog gives known names their section. Pasted names missing from it, such as
        // garlic, are there to show that a line needs no entry to be added. The macro is needed
        // because an ASSERT inside openScreen() leaves only that function.
        ASSERT_NO_FATAL_FAILURE(openScreen(parseSuggestions(
            "name\tsection\nMilk\tDairy\nEggs\tDairy\nCheddar Cheese\tDairy\nBread\tBakery\nApples\tFruit\n")));
    }
    void TearDown() override
    {
        // The window goes first, so that the events drained next no longer find a screen on
        // display.
        window.reset();
        drainEvents();
    }

    // Reads the sync and not the screen, so the counts tell what was really stored.
    std::vector<ListItem> unchecked() const
    {
        std::vector<ListItem> out;
        for (const ListItem& i : sync->itemsFor(listId))
            if (!i.checked)
                out.push_back(i);
        return out;
    }
    // Compares with case, so finding "Eggs" after pasting "eggs" also proves the name was
    // capitalised. Checked items are searched too.
    std::optional<ListItem> itemNamed(const QString& name) const
    {
        for (const ListItem& i : sync->itemsFor(listId))
            if (i.name == name)
                return i;
        return std::nullopt;
    }
    // An item whose section id matches no section of the list gives an empty string.
    QString sectionOf(const ListItem& item) const
    {
        for (const Section& s : sync->sectionsFor(listId))
            if (item.sectionId == s.id)
                return s.name;
        return {};
    }
    // Settles after the key so that callers can check the dialog and its labels at once.
    void key(Qt::Key k, Qt::KeyboardModifiers m = {})
    {
        QTest::keyClick(window.get(), k, m);
        settle();
    }
    // The key press goes to whatever has the keyboard, so the focus is asserted before Ctrl+V.
    // Callers wrap this in ASSERT_NO_FATAL_FAILURE, or a failed assertion here would not stop
    // them.
    void pasteIntoField(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        click("add-item-field");
        ASSERT_TRUE(item("add-item-field")->hasActiveFocus());
        key(Qt::Key_V, Qt::ControlModifier);
    }
    // Rows count from 0 over the lines offered, not over the lines of the text. The row must
    // exist, as the result of item() is used unchecked.
    bool checkedBox(int row) { return item(QStringLiteral("paste-check-%1").arg(row))->property("checked").toBool(); }
    QString confirmLabel() { return item("paste-confirm")->property("text").toString(); }
};

TEST_F(PasteView, TwelveLinesWithBulletsAndADuplicateAreAddedInOneStepAndOneUndoTakesThemAway)
{
    ASSERT_NO_FATAL_FAILURE(pasteIntoField(QString::fromUtf8(twelveLines)));
    ASSERT_TRUE(shows("paste-dialog"));
    // The blank line makes no row, so cheddar cheese, the eighth line of the text, is row 6.
    // Twelve rows less the unticked milk give the 11 on the button.
    EXPECT_EQ(item("paste-rows")->property("count").toInt(), 12);
    EXPECT_EQ(text("paste-name-0"), "Milk");
    EXPECT_FALSE(checkedBox(0)) << "Milk is on the list unchecked";
    EXPECT_TRUE(checkedBox(1));
    EXPECT_EQ(text("paste-name-3"), "Apples");
    EXPECT_EQ(text("paste-name-6"), "Cheddar Cheese");
    EXPECT_EQ(confirmLabel(), "Add 11 items");
    EXPECT_EQ(text("add-item-field"), "") << "the lines do not go into the field";

    // Enter confirms straight from the rows. The one Milk from SetUp() and 11 new items make 12.
    key(Qt::Key_Return);
    EXPECT_FALSE(shows("paste-dialog"));
    EXPECT_EQ(unchecked().size(), 12u);
    EXPECT_EQ(text("snack-bar-text"), "Added 11 items");
    ASSERT_TRUE(itemNamed("Eggs"));
    EXPECT_EQ(sectionOf(*itemNamed("Eggs")), "Dairy");
    // In "2. 2 x apples" the first 2 is list numbering and is dropped, while "2 x" is kept as a
    // note. The brackets around "200 g" come off.
    EXPECT_EQ(itemNamed("Apples")->notes, QString("2 x"));
    EXPECT_EQ(itemNamed("Cheddar Cheese")->notes, QString("200 g"));
    // The pasted line names no store, so the item lands in the list's first one.
    EXPECT_EQ(itemNamed("Garlic")->storeId, sync->storesFor(listId).front().id);
    int milks = 0;
    // Adds 1 for each match. A total of 1 shows that the unticked line was left out and not added
    // a second time.
    for (const ListItem& i : unchecked())
        milks += i.name == u"Milk";
    EXPECT_EQ(milks, 1);
    settle();
    EXPECT_TRUE(find(QStringLiteral("item-") + itemNamed("Garlic")->id)) << "the rows show on the list";

    // One click takes back all 11 items, 12 - 11 = 1, and must leave the Milk that was there
    // before the paste.
    click("snack-bar-action");
    ASSERT_EQ(unchecked().size(), 1u);
    EXPECT_EQ(unchecked().front().name, "Milk");
}

TEST_F(PasteView, KeyboardOnlyTicksLinesCancelsWithEscapeAndAddsFromTheButton)
{
    ASSERT_NO_FATAL_FAILURE(pasteIntoField(QStringLiteral("milk\neggs\nbread")));
    ASSERT_TRUE(shows("paste-dialog"));
    EXPECT_TRUE(item("paste-rows")->hasActiveFocus());
    // The first row is current when the dialog opens, so one Down reaches eggs. With milk unticked
    // as a duplicate and eggs unticked by Space, bread alone is left, which also tests the
    // singular label.
    key(Qt::Key_Down);
    key(Qt::Key_Space);
    EXPECT_FALSE(checkedBox(1)) << "Space leaves out the current line";
    EXPECT_EQ(confirmLabel(), "Add 1 item");
    key(Qt::Key_Escape);
    EXPECT_FALSE(shows("paste-dialog"));
    EXPECT_EQ(unchecked().size(), 1u) << "Escape adds nothing";

    // The same paste again starts afresh: the tick taken from eggs before Escape must not carry
    // over, or the total at the end would be 3.
    ASSERT_NO_FATAL_FAILURE(pasteIntoField(QStringLiteral("milk\neggs\nbread")));
    ASSERT_TRUE(shows("paste-dialog"));
    key(Qt::Key_Space);
    EXPECT_TRUE(checkedBox(0)) << "a duplicate can be ticked after all";
    // Two Tabs lead from the rows to the confirm button, so another focus stop between them would
    // break this.
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_TRUE(item("paste-confirm")->hasActiveFocus());
    key(Qt::Key_Space);
    EXPECT_FALSE(shows("paste-dialog"));
    // The old Milk plus milk, eggs and bread, now that the duplicate was ticked by hand.
    EXPECT_EQ(unchecked().size(), 4u);
}

TEST_F(PasteView, OneLinePastesIntoTheFieldAsBefore)
{
    // A single line skips the dialog and stays in the field as text; nothing is added until it is
    // submitted.
    ASSERT_NO_FATAL_FAILURE(pasteIntoField(QStringLiteral("oat milk")));
    EXPECT_FALSE(shows("paste-dialog"));
    EXPECT_EQ(text("add-item-field"), "oat milk");
    EXPECT_EQ(unchecked().size(), 1u);
}

TEST_F(PasteView, LinesPastTheUncheckedLimitMustBeLeftOutBeforeAdding)
{
    std::vector<OfflineSync::NewItem> filler;
    // With Milk this makes 998 unchecked items, two short of the limit of 1000.
    for (int i = 0; i < 997; ++i)
        filler.push_back({QStringLiteral("Filler %1").arg(i)});
    ASSERT_EQ(sync->addItems(listId, filler).size(), 997u);
    settle();
    ASSERT_NO_FATAL_FAILURE(pasteIntoField(QStringLiteral("eggs\nbread\nrice\npasta")));
    ASSERT_TRUE(shows("paste-dialog"));
    // Four ticked lines against two free places: 4 - 2 = 2 lines have to go.
    EXPECT_EQ(text("paste-limit"),
              "Only 2 more items fit under the limit of 1000 unchecked items. Leave out 2 lines to add the rest.");
    EXPECT_FALSE(enabled("paste-confirm"));
    key(Qt::Key_Return);
    EXPECT_TRUE(shows("paste-dialog")) << "Enter adds nothing while the lines do not fit";
    // Unticking eggs and bread leaves rice and pasta. 998 + 2 is exactly 1000, which is still
    // allowed, so the message goes and the button comes on.
    click(QStringLiteral("paste-check-0"));
    click(QStringLiteral("paste-check-1"));
    EXPECT_FALSE(shows("paste-limit"));
    ASSERT_TRUE(enabled("paste-confirm"));
    click("paste-confirm");
    EXPECT_EQ(unchecked().size(), 1000u);
    EXPECT_TRUE(itemNamed("Rice"));
    EXPECT_FALSE(itemNamed("Eggs"));
}

TEST_F(PasteView, ADroppedTextFileIsOfferedLineByLine)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("shopping.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# Weekend\n\n- eggs\n- bread\n- [ ] 2 x rice\n");
    // Closed before the drop so that the text is on disk when the screen reads the file.
    file.close();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file.fileName())});
    // The three events are sent by hand in the order of a real drag, all at the middle of the
    // list, because the drop target is found by position.
    const QPoint at = centre(item("list-body"));
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(window.get(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(window.get(), &move);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(window.get(), &drop);
    settle();
    ASSERT_TRUE(shows("paste-dialog"));
    // The heading and the blank line are left out, which leaves eggs, bread and rice. The last
    // line loses its bullet, its box and its "2 x".
    EXPECT_EQ(item("paste-rows")->property("count").toInt(), 3);
    EXPECT_EQ(text("paste-name-0"), "Eggs");
    EXPECT_EQ(text("paste-name-2"), "Rice");
}

} // namespace
