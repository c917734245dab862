#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

/// One command of the desktop menus and shortcuts.
struct DesktopCommand {
    QString id;
    /// "app" (the application menu on macOS, Help elsewhere for About and
    /// Settings), "file", "edit", "view", "window" or "help".
    QString menu;
    QString text;
    /// Its keys on this platform, the first one shown in the menu.
    QList<QKeySequence> keys;
    /// Whether the window's shortcut runs it; false where the focused control
    /// (a text field's editing keys) or a screen (refresh) takes the keys itself.
    bool windowShortcut = true;
};

/// The platforms whose conventions the commands follow.
enum class DesktopPlatform { MacOS, Linux };

/// The desktop commands in menu order, with the platform's keys: the toolkit's
/// standard key sequences where one exists, else the platform's usual ones.
QList<DesktopCommand> desktopCommands(DesktopPlatform platform);
DesktopPlatform currentDesktopPlatform();

/// The desktop menus' face for QML: the commands, whether the window shows a
/// menu bar of its own, and finding what a command acts on in the shown page.
class DesktopCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList commands READ commands CONSTANT)
    Q_PROPERTY(bool nativeMenuBar READ nativeMenuBar CONSTANT)
    Q_PROPERTY(bool menusShown READ menusShown CONSTANT)
public:
    explicit DesktopCommands(QObject* parent = nullptr);

    /// Each command as a map: id, menu, text, keys (portable texts, for
    /// Shortcut), shown (the first key in the platform's own words), shortcut.
    QVariantList commands() const;
    /// On macOS the menus go to the system's menu bar.
    bool nativeMenuBar() const { return m_platform == DesktopPlatform::MacOS; }
    /// Whether the window carries the menus and their shortcuts: the desktop
    /// program turns them on; views embedded elsewhere (tests) go without.
    bool menusShown() const { return s_menusShown; }
    static void setMenusShown(bool shown) { s_menusShown = shown; }

    /// The visible item with that object name under `root`, or null.
    Q_INVOKABLE QQuickItem* visibleItem(QQuickItem* root, const QString& name) const;
    /// The id in the object name ("list-tile-<id>") of `focus` or the nearest
    /// item around it whose name starts with the prefix; "" when none.
    Q_INVOKABLE QString idAround(QQuickItem* focus, const QString& prefix) const;

private:
    DesktopPlatform m_platform;
    static inline bool s_menusShown = false;
};
