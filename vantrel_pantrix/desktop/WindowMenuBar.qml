import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// The menus at the top of the window (every platform but macOS): File, Edit,
// View, Window and Help, each entry with its keys shown at its right.
MenuBar {
    id: bar

    property Item shell
    property var commands: []
    property AppThemeColors colors

    Material.background: colors ? colors.surface : Material.background
    Material.foreground: colors ? colors.onSurface : Material.foreground

    Instantiator {
        model: [
            { key: "file", title: "&File" },
            { key: "edit", title: "&Edit" },
            { key: "view", title: "&View" },
            { key: "window", title: "&Window" },
            { key: "help", title: "&Help" },
        ]
        delegate: Menu {
            id: menu
            required property var modelData
            objectName: "menu-" + modelData.key
            title: modelData.title
            // Wide enough for the longest entry with its keys.
            width: 280
            // Drawn here: the style's surface comes through a shader effect,
            // which the software renderer leaves out.
            background: Rectangle {
                implicitWidth: 280
                color: bar.colors ? bar.colors.surface : "white"
                border.color: bar.colors ? bar.colors.outlineVariant : "#c0c0c0"
                radius: 4
            }

            // The entries are made the first time the menu opens.
            property bool entriesMade: false
            onAboutToShow: entriesMade = true

            Instantiator {
                active: menu.entriesMade
                model: bar.commands.filter((c) => c.menu === menu.modelData.key)
                delegate: MenuItem {
                    id: entry
                    required property var modelData
                    objectName: "menu-" + modelData.id
                    text: modelData.text
                    enabled: bar.shell ? bar.shell.available(modelData.id) : false
                    Accessible.name: modelData.shown.length > 0 ? modelData.text + " (" + modelData.shown + ")" : modelData.text
                    contentItem: RowLayout {
                        spacing: 24
                        Label {
                            Layout.fillWidth: true
                            text: entry.text
                            color: entry.enabled ? entry.Material.foreground : entry.Material.hintTextColor
                        }
                        Label {
                            objectName: "menu-keys-" + entry.modelData.id
                            text: entry.modelData.shown
                            color: entry.Material.hintTextColor
                        }
                    }
                    onTriggered: bar.shell.run(modelData.id)
                }
                onObjectAdded: (index, object) => menu.insertItem(index, object)
                onObjectRemoved: (index, object) => menu.removeItem(object)
            }
        }
        onObjectAdded: (index, object) => bar.insertMenu(index, object)
        onObjectRemoved: (index, object) => bar.removeMenu(object)
    }
}
