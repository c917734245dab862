import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// The main menu's button at the right of an app bar, its pop-up menu, and the
// settings and About dialogs that it opens.
ToolButton {
    id: button
    objectName: "list-menu"

    property MainMenu menu
    // A screen may append its own entries to the pop-up.
    readonly property alias popup: popup

    text: "\u22EE"
    font.pixelSize: 22
    onClicked: popup.open()

    Menu {
        id: popup
        objectName: "main-menu-popup"
        // Under the button, right edges aligned, and kept off the window's edges.
        x: button.width - width
        y: button.height
        margins: 8

        // The entries are made the first time the menu opens.
        property bool entriesMade: false
        onAboutToShow: entriesMade = true

        Instantiator {
            active: popup.entriesMade
            model: button.menu ? button.menu.entries : []
            delegate: MenuItem {
                required property var modelData
                objectName: modelData.key
                // The divider is drawn, not chosen: screen readers skip it.
                Accessible.ignored: modelData.divider === true
                text: modelData.divider ? "" : modelData.text
                enabled: !modelData.divider
                height: modelData.divider ? 9 : 48
                Rectangle {
                    visible: modelData.divider
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 1
                    color: Material.dividerColor
                }
                onTriggered: {
                    const value = modelData.value
                    popup.close()
                    button.menu.choose(value)
                }
            }
            onObjectAdded: (index, object) => popup.insertItem(index, object)
            onObjectRemoved: (index, object) => popup.removeItem(object)
        }
    }

    Connections {
        target: button.menu
        function onSettingsRequested() { settings.get().open() }
        function onAboutRequested() { about.get().open() }
    }

    // Made the first time they are asked for.
    MadeOnFirstUse {
        id: settings
        owner: button
        component: Component { SettingsDialog { menu: button.menu } }
    }
    MadeOnFirstUse {
        id: about
        owner: button
        component: Component { AboutDialog { menu: button.menu } }
    }
}
