/*
 * Paints the floating card of a drag and moves it with the pointer. createOverlayDragCard puts a
 * painted item into the content item of the context's window and returns a handle around it. The
 * handle's follow places the item, and destroying the handle takes the item down. The window can
 * delete the item first, so the handle watches it through a QPointer.
 */
#include "vantrel_pantrix/features/items/gestures/item_drag_card.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QQuickWindow>

namespace {

constexpr double cardWidth = 240;
constexpr double padding = 12;
constexpr double elevation = 4;
constexpr double radius = 12;

// A card with the dragged thing's name; it takes no pointer events, so hit
// testing sees what lies under it.
class CardItem final : public QQuickPaintedItem {
public:
    CardItem(QQuickItem* parent, QString name, bool bold, QColor background, QColor text)
        : QQuickPaintedItem(parent), name(std::move(name)), background(background), text(text)
    {
        setObjectName(QStringLiteral("drag-card"));
        setAcceptedMouseButtons(Qt::NoButton);
        setAcceptTouchEvents(false);
        setEnabled(false);
        font.setBold(bold);
        const double textHeight = QFontMetricsF(font).height();
        // The extra elevation leaves room for the shadow: with a text height of 20 the item is 244
        // by 48 and the card in it 240 by 44.
        setSize(QSizeF(cardWidth + elevation, textHeight + 2 * padding + elevation));
        // A very high z keeps the card above its siblings in the content item.
        setZ(1e9);
    }

    void paint(QPainter* painter) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF card(0, 0, cardWidth, height() - elevation);
        // A soft shadow below and to the right stands for the raised card.
        for (int i = 1; i <= int(elevation); ++i) {
            // The faint layers overlap, so the shadow is darkest next to the card. The last one is
            // moved 2 right and 4 down, which still fits the margin.
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(0, 0, 0, 14));
            painter->drawRoundedRect(card.translated(i * 0.5, i), radius, radius);
        }
        painter->setBrush(background);
        painter->drawRoundedRect(card, radius, radius);
        painter->setPen(text);
        painter->setFont(font);
        painter->drawText(card.adjusted(padding, padding, -padding, -padding), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(font).elidedText(name, Qt::ElideRight, cardWidth - 2 * padding));
    }

    const QString name;

private:
    QColor background;
    QColor text;
    QFont font;
};

class OverlayDragCard final : public DragCard {
public:
    explicit OverlayDragCard(CardItem* item) : item(item) {}
    ~OverlayDragCard() override
    {
        // The item is also a child of the window's content item; if that went first, the pointer
        // is null and nothing is deleted twice.
        if (item)
            delete item.data();
    }
    void follow(QPointF pointer) override
    {
        if (!item)
            return;
        // The card's corner lies 24 left of and 12 above the pointer: a pointer at (100, 50) puts
        // it at (76, 38).
        item->setPosition(pointer - QPointF(24, 12));
        item->update();
    }

private:
    QPointer<CardItem> item;
};

} // namespace

std::unique_ptr<DragCard> createOverlayDragCard(QObject* context, const QString& name, bool bold, QColor background,
                                                QColor text)
{
    auto* quickItem = qobject_cast<QQuickItem*>(context);
    QQuickWindow* window = quickItem ? quickItem->window() : nullptr;
    // A context that is null or no Quick item ends here too, as the cast then gives null.
    if (!window)
        return nullptr;
    auto* item = new CardItem(window->contentItem(), name, bold, background, text);
    return std::make_unique<OverlayDragCard>(item);
}
