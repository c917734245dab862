/*
 * Keeps the last pointer position of a drag and passes each new one to the floating card, if the
 * factory gave one.
 */
#include "vantrel_pantrix/features/items/gestures/drag_pointer.h"

void DragPointer::begin(QObject* context, const QString& name, bool bold, QColor background, QColor text,
                        QPointF position)
{
    lastPosition = position;
    if (cardFactory)
        card = cardFactory(context, name, bold, background, text);
    if (card)
        card->follow(position);
}

void DragPointer::moveTo(QPointF position)
{
    lastPosition = position;
    if (card)
        card->follow(position);
}
