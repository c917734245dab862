#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QQuickItem;
class QuickWindow;

/// Checks of what a screen shows a person, over the real window: the texts and
/// colours as drawn, not the properties behind them.

/// Every visible item of the window, pop-up contents included, in tree order.
QList<QQuickItem*> visibleItems(const QuickWindow& ui);

/// The visible text items (labels and the like) that show exactly `text`.
QList<QQuickItem*> visibleTexts(const QuickWindow& ui, const QString& text);

/// The visible buttons whose text is not drawn as written: the item that
/// draws it shows another text, or its font changes the letters' case.
/// Each entry names the button and what it draws; empty when all are right.
/// `seen` gets the texts of every visible button checked.
QStringList buttonsNotAsWritten(const QuickWindow& ui, QStringList* seen = nullptr);

/// The colour that covers most of the area, and how much of it (0..1).
struct Dominant {
    QColor color;
    double share = 0;
};
Dominant dominantColor(const QImage& image, QRect area);

/// Whether some pixel of the area is within `tolerance` (per channel) of the colour.
bool hasPixelNear(const QImage& image, QRect area, QColor color, int tolerance = 24);

/// Whether two colours differ by at most `tolerance` in every channel.
bool near(QColor a, QColor b, int tolerance = 12);
