/*
 * Walks the live item tree of a window and reads pixels of an image to judge what is shown. The
 * tree checks build on visibleItems: visibleTexts and buttonsNotAsWritten filter its result, so an
 * item it leaves out is left out there too. The pixel checks clip the area to the image first,
 * which makes an area outside it count as having no pixels.
 */
#include "support/screen_checks.h"

#include "support/quick_window.h"

#include <QFont>
#include <QHash>
#include <QQuickItem>

#include <algorithm>
#include <cstdlib>
#include <functional>

QList<QQuickItem*> visibleItems(const QuickWindow& ui)
{
    QList<QQuickItem*> found;
    if (!ui.window)
        return found;
    // Adds a parent before its children and stops at a hidden item, whose whole subtree is then
    // skipped.
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (!item->isVisible())
            return;
        found.append(item);
        const auto kids = item->childItems();
        for (QQuickItem* child : kids)
            walk(child);
    };
    walk(ui.window->contentItem());
    return found;
}

QList<QQuickItem*> visibleTexts(const QuickWindow& ui, const QString& text)
{
    QList<QQuickItem*> found;
    // An item with opacity 0 still counts as visible in Qt Quick, hence the extra test.
    for (QQuickItem* item : visibleItems(ui))
        if (item->inherits("QQuickText") && item->property("text").toString() == text && item->opacity() > 0)
            found.append(item);
    return found;
}

namespace {

// The item inside the button that draws its text: the content item, or a text
// item within it (a content item may also hold a busy indicator).
QQuickItem* textDrawer(QQuickItem* button)
{
    auto* content = button->property("contentItem").value<QQuickItem*>();
    if (!content)
        return nullptr;
    // isValid asks whether the property exists at all, so a label with an empty text is still
    // taken as the drawer.
    if (content->property("text").isValid())
        return content;
    const auto kids = content->childItems();
    for (QQuickItem* child : kids)
        if (child->isVisible() && child->property("text").isValid())
            return child;
    return nullptr;
}

QString capitalizationName(QFont::Capitalization c)
{
    switch (c) {
    case QFont::MixedCase: return QStringLiteral("as written");
    case QFont::AllUppercase: return QStringLiteral("all capitals");
    case QFont::AllLowercase: return QStringLiteral("all lower case");
    case QFont::SmallCaps: return QStringLiteral("small capitals");
    case QFont::Capitalize: return QStringLiteral("capitalised words");
    }
    return {};
}

} // namespace

QStringList buttonsNotAsWritten(const QuickWindow& ui, QStringList* seen)
{
    QStringList wrong;
    for (QQuickItem* button : visibleItems(ui)) {
        if (!button->inherits("QQuickAbstractButton"))
            continue;
        const QString text = button->property("text").toString();
        if (text.isEmpty())
            continue;
        // Recorded before the checks, so a caller can tell "no wrong buttons" from "no buttons
        // with a text found".
        if (seen)
            seen->append(text);
        const QString who = QStringLiteral("\"%1\" (%2)").arg(text, button->objectName());
        QQuickItem* drawer = textDrawer(button);
        if (!drawer) {
            wrong.append(who + QStringLiteral(": no text drawn"));
            continue;
        }
        const QString drawn = drawer->property("text").toString();
        const auto caps = drawer->property("font").value<QFont>().capitalization();
        // One entry per button at most: the case of the font is looked at only when the texts
        // agree. A button "Save" named saveButton with an all-capitals font gives: "Save"
        // (saveButton): drawn in all capitals.
        if (drawn != text)
            wrong.append(who + QStringLiteral(": draws \"%1\"").arg(drawn));
        else if (caps != QFont::MixedCase)
            wrong.append(who + QStringLiteral(": drawn in ") + capitalizationName(caps));
    }
    return wrong;
}

Dominant dominantColor(const QImage& image, QRect area)
{
    QHash<QRgb, int> counts;
    const QRect clipped = area.intersected(image.rect());
    // Alpha is forced to opaque in the key, so pixels that differ only in alpha count as one
    // colour.
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    Dominant best;
    int most = 0;
    // Between colours with equal counts the first in hash order wins, and that order is not
    // defined.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best.color = QColor::fromRgb(it.key());
        }
    // 60 white pixels in a 10 by 10 area give a share of 0.6. With no pixels the share stays 0 and
    // the colour invalid.
    const int total = clipped.width() * clipped.height();
    best.share = total > 0 ? double(most) / total : 0;
    return best;
}

bool near(QColor a, QColor b, int tolerance)
{
    // Alpha is not compared. With tolerance 12, (100, 100, 100) is near (112, 100, 88), but not
    // near (113, 100, 100).
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

bool hasPixelNear(const QImage& image, QRect area, QColor color, int tolerance)
{
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (near(QColor::fromRgb(image.pixel(x, y)), color, tolerance))
                return true;
    return false;
}
