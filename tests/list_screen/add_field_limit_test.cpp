// The add field at the list's limit of unchecked items. Adding the item that
// reaches the limit from the field itself turns the field off while it has the
// keyboard; the field losing the keyboard that way must not feed back into
// whether it is on (this binary fails on any QML warning, a binding loop too).
#include "guest_list_screen.h"

#include "vantrel_core/service_limits.h"

#include <QTest>

namespace {

class AddFieldLimit : public GuestListScreen {
protected:
    void SetUp() override
    {
        startEngine();
        for (int i = 1; i < pantrix::limits::uncheckedItemsPerList; ++i)
            sync->addItem(listId, QStringLiteral("Item %1").arg(i));
        drainEvents();
        openScreen({});
    }
    void TearDown() override
    {
        window.reset();
        drainEvents();
    }
};

TEST_F(AddFieldLimit, AddingTheLastItemAllowedTurnsTheFieldOff)
{
    QQuickItem* field = item("add-item-field");
    ASSERT_TRUE(enabled("add-item-field"));
    click("add-item-field");
    ASSERT_TRUE(field->hasActiveFocus());
    typeText("Zucchini");
    key(Qt::Key_Return);
    settle();

    EXPECT_EQ(sync->uncheckedCount(listId), pantrix::limits::uncheckedItemsPerList);
    EXPECT_FALSE(enabled("add-item-field"));
    EXPECT_FALSE(field->hasActiveFocus());
    EXPECT_EQ(field->property("placeholderText").toString(),
              QStringLiteral("Max 1000 unchecked items. Check some off to add more."));
    EXPECT_FALSE(item("add-item-suggestions")->isVisible());
}

} // namespace
