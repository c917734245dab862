import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// "Move to": another store or section of the list, a new store or section, or
// another list. The screen runs the moves (with their undo notices).
Dialog {
    id: dialog

    property ListScreenState screen
    property string itemId
    property var rows: []

    function openFor(id) {
        itemId = id
        rows = screen.moveDestinations(id)
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    Overlay.modal: ModalScrim {}
    background: DialogSurface {}
    title: "Move to"
    width: Math.min(360 + leftPadding + rightPadding, parent ? parent.width - 32 : 400)
    contentHeight: Math.min(list.contentHeight, parent ? parent.height - 200 : 400)

    ListView {
        id: list
        anchors.fill: parent
        clip: true
        model: dialog.rows
        delegate: Loader {
            required property var modelData
            width: list.width
            sourceComponent: modelData.kind === "divider" ? divider : entry
            Component {
                id: divider
                Rectangle { objectName: "move-divider"; height: 1; color: "#30808080" }
            }
            Component {
                id: entry
                ItemDelegate {
                    objectName: modelData.key
                    leftPadding: modelData.indented ? 40 : 16
                    // A single "&" would mark a shortcut letter ("Fruit & Veg").
                    text: (modelData.kind.startsWith("new") ? "+  " : modelData.kind === "list" ? "\u2630  " : "")
                          + modelData.text.replace(/&/g, "&&")
                    font.bold: modelData.kind === "store"
                    icon.name: ""
                    Label {
                        objectName: "move-dest-check"
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        visible: modelData.checked
                        text: "\u2713"
                    }
                    onClicked: {
                        const row = modelData
                        dialog.close()
                        dialog.screen.chooseMoveDestination(dialog.itemId, row)
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            text: "Cancel"
            flat: true
            onClicked: dialog.close()
        }
    }
}
