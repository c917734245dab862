// The list screen's dialogs are made the first time they are asked for: a
// screen opens without them, and one that was opened is kept for the next time.
#include "guest_list_screen.h"

#include <QTest>

namespace {

class DialogsOnFirstUse : public GuestListScreen {
protected:
    void SetUp() override
    {
        startEngine();
        ASSERT_NO_FATAL_FAILURE(openScreen(parseSuggestions("name\tsection\nMilk\tDairy\n")));
    }
    void TearDown() override
    {
        window.reset();
        drainEvents();
    }
    /// The title (or name) of every dialog the window holds, open or not.
    std::string dialogs() const
    {
        QStringList found;
        for (QObject* o : window->findChildren<QObject*>())
            if (o->inherits("QQuickDialog"))
                found << (o->objectName().isEmpty() ? o->property("title").toString() : o->objectName());
        return found.join(", ").toStdString();
    }
};

TEST_F(DialogsOnFirstUse, TheScreenOpensWithoutItsDialogs)
{
    EXPECT_EQ(dialogs(), "");
}

TEST_F(DialogsOnFirstUse, ADialogIsMadeWhenAskedForAndKeptForTheNextTime)
{
    sync->addItem(listId, "Milk");
    settle();
    const QString id = sync->itemsFor(listId).front().id;
    for (int round = 0; round < 2; ++round) {
        click(item("item-" + id), Qt::RightButton);
        click(item("item-edit-" + id));
        ASSERT_TRUE(shows("item-edit-name-field")) << "round " << round;
        EXPECT_EQ(dialogs(), "Edit item") << "round " << round;
        key(Qt::Key_Escape);
        EXPECT_FALSE(shows("item-edit-name-field"));
    }
}

} // namespace
