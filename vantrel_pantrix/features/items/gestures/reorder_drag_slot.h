#pragma once

#include "vantrel_pantrix/features/items/gestures/reorder_drag_types.h"

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class DropEdgeBar;

/// Wraps one reorderable thing (a store group, a section block, an item row):
/// registers it with a drag controller under its entry, measures its rectangle
/// in window coordinates and shows a bar where a dragged entry would land.
class ReorderSlot : public QQuickItem, public ReorderTarget {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* registry READ registry WRITE setRegistry NOTIFY registryChanged)
    Q_PROPERTY(QString entryId MEMBER entryId NOTIFY entryChanged)
    Q_PROPERTY(QString scope MEMBER entryScope NOTIFY entryChanged)
    Q_PROPERTY(QString name MEMBER entryName NOTIFY entryChanged)
    /// "store", "section" or "item".
    Q_PROPERTY(QString kind MEMBER entryKind NOTIFY entryChanged)
    Q_PROPERTY(DropEdge dropEdge READ dropEdge NOTIFY dropEdgeChanged)
    Q_PROPERTY(QColor barColor READ barColor WRITE setBarColor NOTIFY barColorChanged)
public:
    enum DropEdge { NoEdge, TopEdge, BottomEdge };
    Q_ENUM(DropEdge)

    explicit ReorderSlot(QQuickItem* parent = nullptr);
    ~ReorderSlot() override;

    QObject* registry() const { return registryObject; }
    void setRegistry(QObject* registry);
    DropEdge dropEdge() const { return edge; }
    QColor barColor() const { return bar; }
    void setBarColor(const QColor& color);

    ReorderItem item() const override;
    std::optional<QRectF> globalRect() const override;
    void setDropEdge(std::optional<bool> edge) override;

signals:
    void registryChanged();
    void entryChanged();
    void dropEdgeChanged();
    void barColorChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void placeBar();

    QPointer<QObject> registryObject;
    ReorderRegistry* reg = nullptr;
    QString entryId;
    QString entryScope;
    QString entryName;
    QString entryKind;
    DropEdge edge = NoEdge;
    QColor bar{0x67, 0x50, 0xa4};
    DropEdgeBar* barItem = nullptr;
};
