/*
 * Checks the table that desktopCommands gives for a platform: the menu a command sits in, its keys
 * and whether it is a window shortcut. Keys are compared as portable text, which does not change
 * with the system or language the test runs on. Commands are looked up by id, so their order in
 * the table does not matter.
 */
#include "vantrel_pantrix/desktop/desktop_commands.h"

#include <gtest/gtest.h>

namespace {

// Null when no command has the id. The pointer leads into the list passed in, so the caller has to
// keep that list in a variable, unchanged, while using it.
const DesktopCommand* command(const QList<DesktopCommand>& all, const QString& id)
{
    for (const auto& c : all)
        if (c.id == id)
            return &c;
    return nullptr;
}

} // namespace

// The keys shown and taken on Linux: the toolkit's standard sequences where
// one exists there, the usual ones elsewhere.
TEST(DesktopCommands, LinuxKeys)
{
    const auto all = desktopCommands(DesktopPlatform::Linux);
    // The keys given here must be present and the first must come first, but a command may have
    // more. An empty list means that it must have no key at all.
    const struct {
        const char* id;
        const char* menu;
        QStringList keys;
        bool windowShortcut;
    } cases[] = {
        {"settings", "file", {"Ctrl+,"}, true},
        {"new-list", "file", {"Ctrl+Shift+N"}, true},
        {"new-item", "file", {"Ctrl+N"}, true},
        {"close", "file", {"Ctrl+W", "Ctrl+F4"}, true},
        {"quit", "file", {"Ctrl+Q"}, true},
        {"find", "edit", {"Ctrl+F"}, true},
        {"rename", "edit", {"F2"}, true},
        {"delete", "edit", {"Del"}, true},
        {"copy", "edit", {"Ctrl+C"}, false},
        {"refresh", "view", {"F5", "Ctrl+R"}, false},
        {"about", "help", {}, true},
    };
    for (const auto& c : cases) {
        const DesktopCommand* found = command(all, QString::fromLatin1(c.id));
        ASSERT_TRUE(found) << c.id;
        EXPECT_EQ(found->menu, QString::fromLatin1(c.menu)) << c.id;
        QStringList keys;
        // Sequences with the same text are taken once and in their order, so the first one left is
        // still the command's first key.
        for (const auto& k : found->keys)
            if (!keys.contains(k.toString(QKeySequence::PortableText)))
                keys.append(k.toString(QKeySequence::PortableText));
        for (const QString& k : c.keys)
            EXPECT_TRUE(keys.contains(k)) << c.id << " lacks " << k.toStdString() << " in " << keys.join(' ').toStdString();
        if (c.keys.isEmpty()) {
            EXPECT_TRUE(keys.isEmpty()) << c.id;
        } else {
            EXPECT_EQ(keys.first(), c.keys.first()) << c.id << ": the key shown in the menu";
        }
        EXPECT_EQ(found->windowShortcut, c.windowShortcut) << c.id;
    }
}

// On macOS About, Settings… and Quit live in the application menu.
TEST(DesktopCommands, MacOSApplicationMenu)
{
    const auto all = desktopCommands(DesktopPlatform::MacOS);
    for (const char* id : {"about", "settings", "quit"})
        EXPECT_EQ(command(all, QString::fromLatin1(id))->menu, QStringLiteral("app")) << id;
    // Every key of one command differs from every other command's.
    QHash<QString, QString> owner;
    // Maps the text of a key to the command that has it. The same key twice within one command
    // passes, since the owner found is then that command itself.
    for (const auto& c : desktopCommands(DesktopPlatform::Linux))
        for (const auto& k : c.keys) {
            const QString text = k.toString(QKeySequence::PortableText);
            EXPECT_TRUE(!owner.contains(text) || owner[text] == c.id)
                << text.toStdString() << " is taken by " << owner[text].toStdString() << " and " << c.id.toStdString();
            owner.insert(text, c.id);
        }
}
