#pragma once

#include "vantrel_pantrix/features/items/gestures/reorder_drag_types.h"

#include <QColor>
#include <QObject>

#include <functional>
#include <memory>

/// Creates the floating card for a drag that starts from `context` (an item
/// in a window); may return none, for instance without a window.
using DragCardFactory = std::function<std::unique_ptr<DragCard>(QObject* context, const QString& name, bool bold,
                                                                QColor background, QColor text)>;

/// The pointer side of one drag: where the pointer last was and the floating
/// card that follows it.
class DragPointer {
public:
    explicit DragPointer(DragCardFactory factory) : cardFactory(std::move(factory)) {}

    /// Puts up the card (when the factory gives one) at `position`.
    void begin(QObject* context, const QString& name, bool bold, QColor background, QColor text, QPointF position);
    /// Moves the card along with the pointer.
    void moveTo(QPointF position);
    /// Takes the card down.
    void end() { card.reset(); }

    QPointF position() const { return lastPosition; }
    bool hasCard() const { return card != nullptr; }
    void setCardFactory(DragCardFactory factory) { cardFactory = std::move(factory); }

private:
    QPointF lastPosition;
    std::unique_ptr<DragCard> card;
    DragCardFactory cardFactory;
};
