#include "vantrel_pantrix/core/section_columns.h"

#include <QAbstractItemModel>

SectionColumns::SectionColumns(QQuickItem* parent) : QQuickItem(parent) {}

SectionColumns::~SectionColumns()
{
    // The item's own destructor lets its children go, and they report that
    // they are hidden: by then this part of the object is gone.
    const auto kids = childItems();
    for (QQuickItem* child : kids)
        disconnect(child, nullptr, this, nullptr);
    for (const auto& connection : std::as_const(modelConnections))
        disconnect(connection);
}

void SectionColumns::setColumnWidth(qreal value)
{
    if (arithmetic.columnWidth == value)
        return;
    arithmetic.columnWidth = value;
    emit layoutChanged();
    relayout();
}

void SectionColumns::setColumnGap(qreal value)
{
    if (arithmetic.columnGap == value)
        return;
    arithmetic.columnGap = value;
    emit layoutChanged();
    relayout();
}

void SectionColumns::setRowGap(qreal value)
{
    if (arithmetic.rowGap == value)
        return;
    arithmetic.rowGap = value;
    emit layoutChanged();
    relayout();
}

// A child's size or visibility is followed at once, so the item's height is
// right before anything above it places itself by it (a layout left to the
// polish pass would let the blocks sit at the top for a while, each believing
// itself in view). A polish follows too: the Repeater stacks a new child in its
// place only after adding it.
void SectionColumns::relayout()
{
    if (layingOut)
        return;
    polish();
    if (isComponentComplete())
        layoutNow();
}

void SectionColumns::relayoutLater()
{
    if (!layingOut)
        polish();
}

void SectionColumns::watch(QQuickItem* child)
{
    connect(child, &QQuickItem::heightChanged, this, &SectionColumns::relayout);
    connect(child, &QQuickItem::implicitHeightChanged, this, &SectionColumns::relayout);
    connect(child, &QQuickItem::visibleChanged, this, &SectionColumns::relayout);
}

void SectionColumns::watchRepeaterModels()
{
    for (const auto& connection : std::as_const(modelConnections))
        disconnect(connection);
    modelConnections.clear();
    const auto kids = childItems();
    for (QQuickItem* child : kids) {
        if (!child->inherits("QQuickRepeater"))
            continue;
        auto* model = qobject_cast<QAbstractItemModel*>(child->property("model").value<QObject*>());
        if (!model)
            continue;
        modelConnections << connect(model, &QAbstractItemModel::rowsMoved, this, &SectionColumns::relayoutLater);
        modelConnections << connect(model, &QAbstractItemModel::layoutChanged, this, &SectionColumns::relayoutLater);
    }
    relayout();
}

void SectionColumns::itemChange(ItemChange change, const ItemChangeData& data)
{
    if (change == ItemChildAddedChange) {
        watch(data.item);
        if (data.item->inherits("QQuickRepeater")) {
            // The Repeater moves its children by restacking them, which
            // tells the parent nothing: its model's moves are watched instead.
            connect(data.item, SIGNAL(modelChanged()), this, SLOT(watchRepeaterModels()));
            watchRepeaterModels();
        }
        relayout();
    } else if (change == ItemChildRemovedChange) {
        disconnect(data.item, nullptr, this, nullptr);
        if (data.item->inherits("QQuickRepeater"))
            watchRepeaterModels();
        relayout();
    }
    QQuickItem::itemChange(change, data);
}

void SectionColumns::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        relayout();
}

// Children a Repeater made while the item itself was being made are laid out
// as soon as it is complete: whatever made the item sees its full height.
void SectionColumns::componentComplete()
{
    QQuickItem::componentComplete();
    layoutNow();
}

void SectionColumns::updatePolish() { layoutNow(); }

void SectionColumns::layoutNow()
{
    layingOut = true;
    const qreal w = width();
    const qreal childWidth = arithmetic.childWidth(w);
    std::vector<QQuickItem*> shown;
    std::vector<double> heights;
    const auto kids = childItems();
    for (QQuickItem* child : kids) {
        // A Repeater sits among the children it creates but is no block itself.
        if (!child->isVisible() || child->inherits("QQuickRepeater"))
            continue;
        child->setWidth(childWidth);
        shown.push_back(child);
        heights.push_back(child->height());
    }
    const auto result = arithmetic.layout(w, heights);
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i]->setPosition(result.offsets[i]);
    setImplicitHeight(result.height);
    if (result.columnCount != columns) {
        columns = result.columnCount;
        emit columnCountChanged();
    }
    layingOut = false;
    emit laidOut();
}
