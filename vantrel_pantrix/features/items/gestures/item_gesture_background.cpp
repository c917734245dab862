/*
 * Paints the strip that a swipe uncovers and the bin icon on it. setState stores offset, arming
 * and colours, places the icon, which is a child item, and asks both to repaint; paint then fills
 * the uncovered part from the stored values. The item must have its size before setState runs,
 * because the icon is placed by width and height.
 */
#include "vantrel_pantrix/features/items/gestures/item_gesture_background.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// An outlined bin, drawn into its square.
class BinIcon : public QQuickPaintedItem {
public:
    explicit BinIcon(QQuickItem* parent) : QQuickPaintedItem(parent)
    {
        setObjectName(QStringLiteral("swipe-delete-icon"));
        setAcceptedMouseButtons(Qt::NoButton);
    }
    QColor color;
    void paint(QPainter* painter) override
    {
        const qreal s = width();
        painter->setRenderHint(QPainter::Antialiasing);
        // The line grows with the icon but is at least 1.5 wide: 22 gives about 1.8 and 28 about
        // 2.3.
        QPen pen(color, std::max<qreal>(1.5, s / 12));
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawLine(QPointF(s * 0.15, s * 0.25), QPointF(s * 0.85, s * 0.25));
        painter->drawLine(QPointF(s * 0.4, s * 0.12), QPointF(s * 0.6, s * 0.12));
        // The body is an open path; its top edge is the lid line drawn above.
        QPainterPath body;
        body.moveTo(s * 0.25, s * 0.25);
        body.lineTo(s * 0.3, s * 0.88);
        body.lineTo(s * 0.7, s * 0.88);
        body.lineTo(s * 0.75, s * 0.25);
        painter->drawPath(body);
        painter->drawLine(QPointF(s * 0.42, s * 0.4), QPointF(s * 0.42, s * 0.75));
        painter->drawLine(QPointF(s * 0.58, s * 0.4), QPointF(s * 0.58, s * 0.75));
    }
};

} // namespace

SwipeBackground::SwipeBackground(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    // Below its siblings, so a row that is moved aside uncovers it.
    setZ(-1);
    setVisible(false);
    icon = new BinIcon(this);
}

void SwipeBackground::setState(qreal offset, bool armed, QColor error, QColor onError)
{
    this->offset = offset;
    this->armed = armed;
    this->error = error;
    this->onError = onError;
    setVisible(offset != 0);
    // Arming makes the bin larger, which shows that a release will now delete.
    const qreal size = armed ? 28 : 22;
    icon->setSize(QSizeF(size, size));
    icon->setY((height() - size) / 2);
    // In a row 300 wide, an armed swipe to the left puts the icon at 300 - 16 - 28 = 256; a swipe
    // to the right puts it at 16.
    icon->setX(offset > 0 ? 16 : width() - 16 - size);
    static_cast<BinIcon*>(icon)->color = onError;
    icon->update();
    update();
}

void SwipeBackground::paint(QPainter* painter)
{
    if (offset == 0)
        return;
    QColor fill = error;
    // Scales the colour's own alpha, so a colour that is already translucent gets fainter still.
    if (!armed)
        fill.setAlphaF(0.4 * fill.alphaF());
    const qreal w = std::abs(offset);
    // The strip is as wide as the row has moved: offset -100 in a row 300 wide fills from 200 to
    // 300.
    const QRectF strip = offset > 0 ? QRectF(0, 0, w, height()) : QRectF(width() - w, 0, w, height());
    painter->fillRect(strip, fill);
}
