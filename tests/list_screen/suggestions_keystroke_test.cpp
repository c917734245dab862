// What a keystroke in the add field repaints. The suggestions panel floats over
// the list; its rows change with every keystroke, and the software-drawn scene
// repaints what changed. The list under the panel does not change and stays
// hidden behind it, so it must not be painted again (over a 1,000-item list
// that repaint was most of a keystroke's time).
#include "guest_list_screen.h"

#include <QSGRenderNode>
#include <QTest>

namespace {

/// Counts how often the scene paints it; paints nothing itself.
class PaintProbe : public QQuickItem {
public:
    int painted = 0;

    PaintProbe() { setFlag(ItemHasContents); }

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override
    {
        auto* node = old ? static_cast<Node*>(old) : new Node(this);
        node->bounds = boundingRect();
        return node;
    }

private:
    struct Node : QSGRenderNode {
        explicit Node(PaintProbe* probe) : probe(probe) {}
        void render(const RenderState*) override { ++probe->painted; }
        StateFlags changedStates() const override { return {}; }
        RenderingFlags flags() const override { return BoundedRectRendering; }
        QRectF rect() const override { return bounds; }
        PaintProbe* probe;
        QRectF bounds;
    };
};

class SuggestionsKeystroke : public GuestListScreen {
protected:
    void SetUp() override
    {
        startEngine();
        for (int i = 0; i < 30; ++i)
            sync->addItem(listId, QStringLiteral("Apple %1").arg(i));
        ASSERT_NO_FATAL_FAILURE(openWithTheAppsCatalog());
    }
    void TearDown() override
    {
        probe.reset();
        window.reset();
        drainEvents();
    }
    QString firstOffered() const
    {
        QQuickItem* row = find<QQuickItem>("add-item-option-0");
        return row ? row->property("name").toString() : QString();
    }

    std::unique_ptr<PaintProbe> probe = std::make_unique<PaintProbe>();
};

TEST_F(SuggestionsKeystroke, AKeystrokeRepaintsThePanelAloneNotTheListUnderIt)
{
    click("add-item-field");
    typeText("a");
    settle();
    QQuickItem* panel = item("add-item-suggestions");
    ASSERT_TRUE(panel && panel->isVisible());

    // Something of the page under the panel (above the list, below the panel),
    // well inside the panel's edges.
    QQuickItem* page = panel->parentItem();
    ASSERT_LT(1, panel->z());
    probe->setParentItem(page);
    probe->setZ(1);
    const QRectF under = page->mapRectFromScene(sceneRect(panel)).adjusted(8, 8, -8, -8);
    ASSERT_GT(under.height(), 100);
    probe->setPosition(under.topLeft());
    probe->setSize(under.size());
    settle();

    const QString before = firstOffered();
    probe->painted = 0;

    typeText("p");
    settle();
    ASSERT_NE(firstOffered(), before) << "the keystroke offers other rows";
    EXPECT_EQ(probe->painted, 0) << "a keystroke repainted the list under the suggestions panel";

    // Once the panel closes, what was under it is painted.
    key(Qt::Key_Escape);
    settle();
    ASSERT_FALSE(panel->isVisible());
    EXPECT_GT(probe->painted, 0);
}

} // namespace
