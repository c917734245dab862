import QtQuick
import Qt.labs.platform as Platform

// The system's menu bar on macOS: the application menu (About, Settings…,
// Quit), File, Edit with the text actions, View, Window and Help. The
// system places About, Settings… and Quit in the application menu by role.
Platform.MenuBar {
    id: bar

    property Item shell
    property var commands: []

    function roleOf(id) {
        switch (id) {
        case "about": return Platform.MenuItem.AboutRole
        case "settings": return Platform.MenuItem.PreferencesRole
        case "quit": return Platform.MenuItem.QuitRole
        default: return Platform.MenuItem.NoRole
        }
    }

    Platform.Menu { id: fileMenu; title: "File" }
    Platform.Menu { id: editMenu; title: "Edit" }
    Platform.Menu { id: viewMenu; title: "View" }
    Platform.Menu { id: windowMenu; title: "Window" }
    Platform.Menu { id: helpMenu; title: "Help" }

    function menuFor(key) {
        switch (key) {
        case "edit": return editMenu
        case "view": return viewMenu
        case "window": return windowMenu
        case "help": return helpMenu
        default: return fileMenu // the "app" entries: the system moves them by role
        }
    }

    Instantiator {
        model: bar.commands
        delegate: Platform.MenuItem {
            required property var modelData
            text: modelData.text
            role: bar.roleOf(modelData.id)
            shortcut: modelData.keys.length > 0 ? modelData.keys[0] : ""
            enabled: bar.shell ? bar.shell.available(modelData.id) : false
            onTriggered: bar.shell.run(modelData.id)
        }
        onObjectAdded: (index, object) => bar.menuFor(object.modelData.menu).addItem(object)
        onObjectRemoved: (index, object) => bar.menuFor(object.modelData.menu).removeItem(object)
    }
}
