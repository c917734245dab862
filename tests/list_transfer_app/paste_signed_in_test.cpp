// A pasted list on a signed-in account: the Undo still takes the items away
// after a sync gave them the service's ids.
#include "list_screen_app/signed_in_fixture.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

class PasteSignedIn : public ListScreenSignedIn {};

TEST_F(PasteSignedIn, UndoAfterTheItemsReachedTheServiceRemovesThemThere)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    if (IsSkipped())
        return;
    const ShoppingList week = createList("Week");
    engine()->addItem(week.id, "Milk");
    ASSERT_NO_FATAL_FAILURE(syncNow());
    ASSERT_NO_FATAL_FAILURE(openList(week.id));

    // "milk" differs from the Milk already listed only in case and adds no second item. The other
    // three lines are new, so 1 + 3 gives the 4 items checked below and the message counts 3.
    QGuiApplication::clipboard()->setText(QStringLiteral("- milk\n- eggs\n- 2 x bread\n- apples\n"));
    ui.click(QStringLiteral("add-item-field"));
    ui.key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(ui.shows(QStringLiteral("paste-dialog")));
    ui.key(Qt::Key_Return);
    ASSERT_EQ(engine()->itemsFor(week.id).size(), 4u);
    // Must come before the Undo: the items change their ids here, and the Undo still has to find
    // them.
    ASSERT_NO_FATAL_FAILURE(syncNow());
    ASSERT_EQ(engine()->pendingCount(), 0);
    for (const ListItem& item : engine()->itemsFor(week.id))
        ASSERT_FALSE(isLocalId(item.id)) << "the items carry the service's ids";
    ASSERT_EQ(ui.text(QStringLiteral("snack-bar-text")), "Added 3 items");

    ui.click(QStringLiteral("snack-bar-action"));
    // Carries the removal to the service. Milk was there before the paste, so it is the one item
    // left on both sides.
    ASSERT_NO_FATAL_FAILURE(syncNow());
    ASSERT_EQ(engine()->itemsFor(week.id).size(), 1u);
    EXPECT_EQ(serviceData().items.at(week.id).size(), 1u);
    EXPECT_EQ(serviceData().items.at(week.id).front().name, "Milk");
}

} // namespace
