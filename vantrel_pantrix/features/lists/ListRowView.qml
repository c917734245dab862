import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// One row of the lists screen: a single click opens the list, a double click
// renames it (owners only), a secondary click or long press opens its menu.
ContextMenuRegion {
    id: region

    required property string listId
    required property string name
    required property string stats
    required property ListsScreenState screen

    signal renameRequested(string id)
    signal menuChosen(string value, string id)

    objectName: "list-menu-" + listId
    height: 64

    onAboutToOpen: entries = screen.menuEntries(listId)
    onSelected: (value) => region.menuChosen(value, region.listId)
    Component.onCompleted: screen.attachClock(region)

    DoubleClickArea {
        id: clicks
        anchors.fill: parent
        Component.onCompleted: region.screen.attachClock(clicks)
        onSingleClicked: region.screen.openList(region.listId)
        onDoubleClicked: {
            if (region.screen.renamesOnDoubleClick(region.listId))
                region.renameRequested(region.listId)
        }

        ItemDelegate {
            objectName: "list-tile-" + region.listId
            focusPolicy: Qt.StrongFocus
            // By keys: Enter opens the list, the menu key (or Shift+F10) its menu.
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)))
                    region.openAt(mapToItem(null, width / 2, height / 2))
                else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                    region.screen.openList(region.listId)
                else
                    return
                event.accepted = true
            }
            Accessible.name: region.name + ", " + region.stats
            anchors.fill: parent
            contentItem: RowLayout {
                spacing: 16
                Label {
                    text: "\u2630"
                    font.pixelSize: 20
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "list-name-" + region.listId
                        Layout.fillWidth: true
                        text: region.name
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 16
                    }
                    Label {
                        objectName: "list-stats-" + region.listId
                        Layout.fillWidth: true
                        text: region.stats
                        opacity: 0.7
                        font.pixelSize: 13
                    }
                }
                Label {
                    text: "\u203A"
                    font.pixelSize: 22
                }
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Material.dividerColor
    }
}
