// Section blocks far from the part of a long list in view stand in for
// themselves by their height: their drop zone, header and rows are made the
// first time they come near the view, and kept from then on.
#include "guest_list_screen.h"

#include "vantrel_pantrix/features/items/gestures/item_drag_zone.h"

#include <QQuickItem>

namespace {

bool holdsADropZone(QQuickItem* root)
{
    if (qobject_cast<DropZone*>(root))
        return true;
    for (QQuickItem* child : root->childItems())
        if (holdsADropZone(child))
            return true;
    return false;
}

// Three stores of eight sections with three items each, at 480 x 800 (one column of blocks).
class FarBlocks : public GuestListScreen {
protected:
    void SetUp() override
    {
        startEngine();
        for (int s = 0; s < 3; ++s) {
            const QString name = QStringLiteral("Store %1").arg(s);
            sync->createStore(listId, name);
            QString store;
            for (const Store& st : sync->storesFor(listId))
                if (st.name == name)
                    store = st.id;
            for (int b = 0; b < 8; ++b)
                for (int i = 0; i < 3; ++i)
                    sync->addItem(listId, QStringLiteral("Item %1-%2-%3").arg(s).arg(b).arg(i),
                                  QStringLiteral("Section %1").arg(b), store);
        }
        drainEvents();
        ASSERT_NO_FATAL_FAILURE(openScreen({}));
    }
    void TearDown() override
    {
        window.reset();
        drainEvents();
    }
    /// The ids of the sections whose blocks are made (their drop zone, header and rows).
    QStringList madeBlocks() const
    {
        QStringList made;
        for (const Section& s : sync->sectionsFor(listId))
            if (QQuickItem* block = find("section-block-" + s.id); block && holdsADropZone(block))
                made << s.id;
        return made;
    }
};

TEST_F(FarBlocks, AreMadeAsTheyComeNearAndKeptAfter)
{
    const int blocks = int(sync->sectionsFor(listId).size());
    auto* body = item("list-body");
    ASSERT_TRUE(body);
    const QStringList atOpen = madeBlocks();
    EXPECT_GT(atOpen.size(), 0);
    EXPECT_LT(atOpen.size(), blocks / 2) << "the blocks far below the view are not made";
    const QString last = sync->sectionsFor(listId).back().id;
    EXPECT_FALSE(atOpen.contains(last));

    body->setProperty("contentY", body->property("contentHeight").toReal() - body->height());
    settle();
    EXPECT_TRUE(madeBlocks().contains(last)) << "a block made as it comes near";
    EXPECT_TRUE(find("section-" + last)) << "with its header";

    body->setProperty("contentY", 0);
    settle();
    const QStringList back = madeBlocks();
    EXPECT_TRUE(back.contains(last)) << "and kept once it was made";
    for (const QString& id : atOpen)
        EXPECT_TRUE(back.contains(id));
}

} // namespace
