#pragma once

#include "vantrel_pantrix/core/section_columns_layout.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

/// Lays its children out in newspaper columns of fixed width: in order, top to
/// bottom, then on to the next column, the tallest column as short as possible.
/// The children are laid out again as soon as one changes its height or
/// visibility (and once more at the next polish); the item's implicit height
/// follows the tallest column. Until then a new child sits at the top: `laidOut`
/// tells children when they have their places. Children made by a Repeater are
/// laid out again when its model moves them (a reorder keeps the children and
/// only changes their order).
class SectionColumns : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal columnWidth READ columnWidth WRITE setColumnWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal columnGap READ columnGap WRITE setColumnGap NOTIFY layoutChanged)
    Q_PROPERTY(qreal rowGap READ rowGap WRITE setRowGap NOTIFY layoutChanged)
    Q_PROPERTY(int columnCount READ columnCount NOTIFY columnCountChanged)
public:
    explicit SectionColumns(QQuickItem* parent = nullptr);
    ~SectionColumns() override;

    qreal columnWidth() const { return arithmetic.columnWidth; }
    qreal columnGap() const { return arithmetic.columnGap; }
    qreal rowGap() const { return arithmetic.rowGap; }
    int columnCount() const { return columns; }
    void setColumnWidth(qreal value);
    void setColumnGap(qreal value);
    void setRowGap(qreal value);

    /// Lays the children out now rather than at the next polish.
    Q_INVOKABLE void layoutNow();

signals:
    void layoutChanged();
    void columnCountChanged();
    /// Every shown child has been given its place.
    void laidOut();

protected:
    void componentComplete() override;
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private slots:
    void watchRepeaterModels();

private:
    void watch(QQuickItem* child);
    void relayout();
    void relayoutLater();

    SectionColumnsLayout arithmetic;
    int columns = 1;
    bool layingOut = false;
    QList<QMetaObject::Connection> modelConnections;
};
