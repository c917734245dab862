#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QWindow;

/// Where the main window opens: where it was when it last closed, as long as
/// that place is still on a screen; otherwise centred on the primary screen.
/// Kept in its own small file beside the app's data ("window.ini"), apart
/// from the app's preferences.
struct WindowPlace {
    QRect frame;
    bool maximized = false;
};

namespace window_placement {

/// The window's size on a first start.
inline constexpr QSize defaultSize{960, 720};
/// The smallest size the window takes.
inline constexpr QSize minimumSize{360, 480};
/// How much of a saved frame must lie on some screen for it to be used again.
inline constexpr int minimumVisible = 64;

/// The frame to open with. `screens` are the available areas of every screen,
/// the primary one first. A saved frame that shows too little on every screen
/// (a screen was unplugged) is dropped; a frame larger than its screen shrinks
/// to fit it.
QRect choose(const std::optional<QRect>& saved, const QList<QRect>& screens, QSize defaultSize = window_placement::defaultSize,
             QSize minimumSize = window_placement::minimumSize);

/// The file that keeps the place: "window.ini" in the app's data folder.
QString defaultFilePath();

std::optional<WindowPlace> load(const QString& path);
void save(const QString& path, const WindowPlace& place);

/// Puts the window where `choose` says, from the file at `path`, and
/// maximises it when it was maximised.
void restore(QWindow& window, const QString& path);
/// Remembers the window's normal frame (the frame it returns to from
/// maximised) and whether it is maximised.
void remember(const QWindow& window, const QString& path);

} // namespace window_placement
