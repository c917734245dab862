/*
 * Connects one list entry to a drag controller as a QML item. Setting the registry registers the
 * slot; the controller's side then reads item() and globalRect() to find the slot under the
 * pointer, and setDropEdge() shows, moves or hides a thin bar child.
 */
#include "vantrel_pantrix/features/items/gestures/reorder_drag_slot.h"

#include "vantrel_pantrix/features/items/gestures/reorder_drag_controller.h"

#include <QQuickWindow>
#include <QSGSimpleRectNode>

// The 3-pixel bar across the slot, over its child, ignoring the pointer.
class DropEdgeBar : public QQuickItem {
public:
    explicit DropEdgeBar(QQuickItem* parent) : QQuickItem(parent)
    {
        setObjectName(QStringLiteral("drop-edge-bar"));
        setFlag(ItemHasContents);
        setAcceptedMouseButtons(Qt::NoButton);
        setZ(1e6);
        setVisible(false);
        setHeight(3);
    }
    QColor color;

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override
    {
        auto* node = static_cast<QSGSimpleRectNode*>(old);
        // The old node is null on the first paint; later paints reuse it, and the scene graph owns
        // what is returned.
        if (!node)
            node = new QSGSimpleRectNode;
        node->setRect(boundingRect());
        node->setColor(color);
        return node;
    }
};

ReorderSlot::ReorderSlot(QQuickItem* parent) : QQuickItem(parent)
{
    setClip(true);
    barItem = new DropEdgeBar(this);
    barItem->color = bar;
}

ReorderSlot::~ReorderSlot()
{
    // The QPointer turns null when the registry object is destroyed while reg keeps its old
    // address, so reg may be used only when both are set.
    if (reg && registryObject)
        reg->unregisterReorder(this);
}

void ReorderSlot::setRegistry(QObject* registry)
{
    if (registryObject == registry)
        return;
    if (reg && registryObject)
        reg->unregisterReorder(this);
    registryObject = registry;
    // The cast crosses from QObject to the interface and gives null for an object that doesn't
    // implement it; the slot is then registered nowhere.
    reg = dynamic_cast<ReorderRegistry*>(registry);
    if (reg)
        reg->registerReorder(this);
    emit registryChanged();
}

void ReorderSlot::setBarColor(const QColor& color)
{
    bar = color;
    barItem->color = color;
    barItem->update();
    emit barColorChanged();
}

ReorderItem ReorderSlot::item() const
{
    return ReorderItem{entryId, entryScope, entryName, reorderKindFromString(entryKind)};
}

std::optional<QRectF> ReorderSlot::globalRect() const
{
    if (!window() || !isVisible())
        return std::nullopt;
    return mapRectToScene(QRectF(0, 0, width(), height()));
}

void ReorderSlot::setDropEdge(std::optional<bool> value)
{
    const DropEdge next = !value ? NoEdge : (*value ? TopEdge : BottomEdge);
    if (next == edge)
        return;
    edge = next;
    placeBar();
    emit dropEdgeChanged();
}

void ReorderSlot::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The bar doesn't follow the slot's size by itself, so it is placed again on each change.
    placeBar();
}

void ReorderSlot::placeBar()
{
    barItem->setVisible(edge != NoEdge);
    barItem->setWidth(width());
    // The slot clips its children, so the bar must lie inside: at height 48 the bottom bar starts
    // at 45.
    barItem->setY(edge == BottomEdge ? height() - 3 : 0);
    barItem->update();
}
