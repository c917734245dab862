/*
 * Builds the table of desktop commands for a platform and hands it to QML as maps from which menus
 * and shortcuts can be made. desktopCommands() mixes the toolkit's standard keys with fixed ones,
 * and commands() removes duplicate keys and works out the shown text and the shortcut flag. The
 * two lookup methods walk the item tree in opposite directions: visibleItem() goes down from a
 * root, idAround() goes up from the focused item.
 */
#include "desktop_commands.h"

#include <QQuickItem>

#include <algorithm>

namespace {

// The toolkit's keys for the platform it runs on.
QList<QKeySequence> standard(QKeySequence::StandardKey key)
{
    return QKeySequence::keyBindings(key);
}

// Parsed as portable text, so that names such as "Ctrl" and "Del" are read the same in every
// locale.
QList<QKeySequence> keys(std::initializer_list<const char*> texts)
{
    QList<QKeySequence> out;
    for (const char* t : texts)
        out.append(QKeySequence(QString::fromLatin1(t), QKeySequence::PortableText));
    return out;
}

} // namespace

DesktopPlatform currentDesktopPlatform()
{
#ifdef Q_OS_MACOS
    return DesktopPlatform::MacOS;
#else
    // Every system other than macOS gets the Linux conventions.
    return DesktopPlatform::Linux;
#endif
}

QList<DesktopCommand> desktopCommands(DesktopPlatform p)
{
    const bool mac = p == DesktopPlatform::MacOS;
    // "Ctrl" in portable text is the Command key on macOS.
    auto orStandard = [](QKeySequence::StandardKey key, std::initializer_list<const char*> fallback) {
        // The fallback counts only when the toolkit has no binding at all for the key on this
        // platform; the two lists are not merged.
        const auto found = standard(key);
        return found.isEmpty() ? keys(fallback) : found;
    };
    // The order of rows is the menu order, and the first key of a row is the one its menu shows.
    // Close therefore lists Ctrl+W ahead of the standard keys. Rows that join two key lists, such
    // as Close and Refresh, may hold the same key twice.
    return {
        {"about", mac ? "app" : "help", "About Vantrel Pantrix", {}, true},
        {"settings", mac ? "app" : "file", "Settings\u2026", orStandard(QKeySequence::Preferences, {"Ctrl+,"}), true},
        {"new-list", "file", "New List", keys({"Ctrl+Shift+N"}), true},
        {"new-item", "file", "New Item", orStandard(QKeySequence::New, {"Ctrl+N"}), true},
        {"close", "file", "Close Window", keys({"Ctrl+W"}) + standard(QKeySequence::Close), true},
        {"quit", mac ? "app" : "file", mac ? "Quit Vantrel Pantrix" : "Quit", orStandard(QKeySequence::Quit, {"Ctrl+Q"}), true},
        {"undo", "edit", "Undo", standard(QKeySequence::Undo), false},
        {"redo", "edit", "Redo", standard(QKeySequence::Redo), false},
        {"cut", "edit", "Cut", standard(QKeySequence::Cut), false},
        {"copy", "edit", "Copy", standard(QKeySequence::Copy), false},
        {"paste", "edit", "Paste", standard(QKeySequence::Paste), false},
        {"select-all", "edit", "Select All", standard(QKeySequence::SelectAll), false},
        {"find", "edit", "Find in List", orStandard(QKeySequence::Find, {"Ctrl+F"}), true},
        {"rename", "edit", "Rename\u2026", keys({mac ? "Ctrl+Shift+E" : "F2"}), true},
        {"delete", "edit", "Delete\u2026", keys({mac ? "Ctrl+Backspace" : "Del"}), true},
        // The screens take the refresh keys (and the wheel) themselves.
        {"refresh", "view", "Refresh", orStandard(QKeySequence::Refresh, {"Ctrl+R"}) + keys({"Ctrl+R"}), false},
        {"minimize", "window", "Minimize", keys({"Ctrl+M"}), true},
        {"zoom", "window", mac ? "Zoom" : "Maximize", {}, true},
    };
}

DesktopCommands::DesktopCommands(QObject* parent) : QObject(parent), m_platform(currentDesktopPlatform()) {}

QVariantList DesktopCommands::commands() const
{
    QVariantList out;
    for (const auto& c : desktopCommands(m_platform)) {
        QStringList portable;
        // Compared by portable text, so a key that came from both the standard and the fixed list
        // is passed on once.
        for (const auto& k : c.keys)
            if (!portable.contains(k.toString(QKeySequence::PortableText)))
                portable.append(k.toString(QKeySequence::PortableText));
        // A command without keys gets an empty shown text and no shortcut, even where
        // windowShortcut is true, as for About and Zoom.
        out.append(QVariantMap{
            {"id", c.id},
            {"menu", c.menu},
            {"text", c.text},
            {"keys", portable},
            {"shown", c.keys.isEmpty() ? QString() : c.keys.first().toString(QKeySequence::NativeText)},
            {"shortcut", c.windowShortcut && !c.keys.isEmpty()},
        });
    }
    return out;
}

QQuickItem* DesktopCommands::visibleItem(QQuickItem* root, const QString& name) const
{
    // A hidden item ends the search for its whole subtree, so a match on a page that is not shown
    // is passed over.
    if (!root || !root->isVisible())
        return nullptr;
    if (root->objectName() == name)
        return root;
    // Depth first in child order: a match inside an earlier child wins over a later sibling.
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = visibleItem(child, name))
            return found;
    return nullptr;
}

QString DesktopCommands::idAround(QQuickItem* focus, const QString& prefix) const
{
    // Starts at the focused item itself, so the nearest match wins: with prefix "list-tile-", the
    // name "list-tile-42" gives "42". A null focus skips the loop and gives an empty string.
    for (QQuickItem* it = focus; it; it = it->parentItem())
        if (it->objectName().startsWith(prefix))
            return it->objectName().mid(prefix.size());
    return {};
}
