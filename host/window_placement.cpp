/*
 * Keeps the main window's frame and maximised state in an ini file and works out from them where
 * the window opens next. restore lists the screens, reads the file through load and lets choose
 * pick the frame; remember writes the place back through save. choose works on plain rectangles
 * and touches no window or screen object.
 */
#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QWindow>

#include <algorithm>

namespace window_placement {

namespace {

int visibleArea(const QRect& frame, const QRect& screen)
{
    const QRect common = frame.intersected(screen);
    return common.isEmpty() ? 0 : common.width() * common.height();
}

QRect centred(QSize size, const QRect& screen)
{
    // A small screen limits the size: 960x720 on an area of 800x600 becomes 800x600.
    QRect r(QPoint(0, 0), size.boundedTo(screen.size()));
    r.moveCenter(screen.center());
    return r;
}

} // namespace

QRect choose(const std::optional<QRect>& saved, const QList<QRect>& screens, QSize defaultSize, QSize minimumSize)
{
    if (screens.isEmpty())
        return saved && saved->isValid() ? *saved : QRect(QPoint(0, 0), defaultSize);
    if (saved && saved->isValid()) {
        // The screen that shows most of the saved frame.
        const auto best = std::max_element(screens.begin(), screens.end(), [&](const QRect& a, const QRect& b) {
            // On a tie max_element keeps the earliest screen, so the primary one wins.
            return visibleArea(*saved, a) < visibleArea(*saved, b);
        });
        const QRect common = saved->intersected(*best);
        // Both directions must reach the limit: a strip 40 wide and 700 high is not enough to keep
        // the saved frame.
        if (common.width() >= minimumVisible && common.height() >= minimumVisible) {
            // The screen's size is applied last, so on a screen smaller than the minimum the
            // screen wins.
            QRect frame(saved->topLeft(), saved->size().expandedTo(minimumSize).boundedTo(best->size()));
            // Pulled back onto the screen where it hangs over an edge.
            frame.moveLeft(std::clamp(frame.left(), best->left(), best->right() - frame.width() + 1));
            // QRect::bottom() is top + height - 1, hence the + 1: on a screen from 0 to 1079, a
            // frame 720 high starts at 360 at most. The size was cut to the screen above, so the
            // upper limit is never below the lower one, as std::clamp requires.
            frame.moveTop(std::clamp(frame.top(), best->top(), best->bottom() - frame.height() + 1));
            return frame;
        }
    }
    return centred(defaultSize, screens.first());
}

QString defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/window.ini");
}

std::optional<WindowPlace> load(const QString& path)
{
    QSettings file(path, QSettings::IniFormat);
    // A missing file or key gives a null rectangle, which is not valid, so a first start returns
    // nothing.
    const QRect frame = file.value(QStringLiteral("window/frame")).toRect();
    if (!frame.isValid())
        return std::nullopt;
    return WindowPlace{frame, file.value(QStringLiteral("window/maximized")).toBool()};
}

void save(const QString& path, const WindowPlace& place)
{
    QSettings file(path, QSettings::IniFormat);
    file.setValue(QStringLiteral("window/frame"), place.frame);
    file.setValue(QStringLiteral("window/maximized"), place.maximized);
    file.sync();
}

void restore(QWindow& window, const QString& path)
{
    // choose falls back on the first entry, so the primary screen goes in first and the loop skips
    // it.
    QList<QRect> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screens.append(primary->availableGeometry());
    for (QScreen* s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen())
            screens.append(s->availableGeometry());
    const auto place = load(path);
    window.setMinimumSize(minimumSize);
    window.setGeometry(choose(place ? std::optional<QRect>(place->frame) : std::nullopt, screens));
    // Done after setGeometry, so the window has a normal frame to return to.
    if (place && place->maximized)
        window.setWindowStates(Qt::WindowMaximized);
}

void remember(const QWindow& window, const QString& path)
{
    const bool maximized = window.windowStates() & Qt::WindowMaximized;
    // A maximised window keeps the frame it had before, which it returns to.
    if (maximized) {
        if (auto before = load(path)) {
            before->maximized = true;
            save(path, *before);
            return;
        }
    }
    // Also reached by a maximised window with no usable place on file; its current geometry is
    // then stored.
    save(path, WindowPlace{window.geometry(), maximized});
}

} // namespace window_placement
