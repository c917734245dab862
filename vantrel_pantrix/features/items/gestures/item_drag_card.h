#pragma once

#include "vantrel_pantrix/features/items/gestures/reorder_drag_types.h"

#include <QColor>
#include <QObject>

#include <memory>

/// The floating card of a drag, drawn above everything in the window of
/// `context` (a Qt Quick item); none when the context has no window.
std::unique_ptr<DragCard> createOverlayDragCard(QObject* context, const QString& name, bool bold, QColor background,
                                                QColor text);
