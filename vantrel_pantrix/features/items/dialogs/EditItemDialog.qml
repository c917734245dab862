import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// Changes an item's name and its note for this purchase.
Dialog {
    id: dialog

    property ListScreenState screen
    property string itemId

    function openFor(id) {
        const item = screen.itemData(id)
        if (!item.itemId)
            return
        itemId = id
        nameField.text = item.name
        notesField.text = item.notes
        open()
    }
    function save() {
        if (!EditItemRules.hasName(nameField.text))
            return
        close()
        screen.saveItem(itemId, nameField.text, notesField.text)
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    Overlay.modal: ModalScrim {}
    background: DialogSurface {}
    title: "Edit item"
    width: Math.min(420, parent ? parent.width - 32 : 420)
    onOpened: nameField.forceActiveFocus()

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 4
        Label { text: "Name"; font.pixelSize: 12 }
        TextField {
            id: nameField
            objectName: "item-edit-name-field"
            Layout.fillWidth: true
            maximumLength: 200
            onAccepted: dialog.save()
        }
        Label { text: "Note"; font.pixelSize: 12; topPadding: 8 }
        TextField {
            id: notesField
            objectName: "item-edit-notes-field"
            Layout.fillWidth: true
            maximumLength: 500
            placeholderText: "Optional, such as a brand or size"
            inputMethodHints: Qt.ImhNoAutoUppercase
            onAccepted: dialog.save()
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            maximumLineCount: 3
            font.pixelSize: 12
            opacity: 0.7
            text: "The note applies to this purchase only. Unlike the name, it isn't kept for next time."
        }
    }

    footer: DialogButtonBox {
        Button {
            text: "Cancel"
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "item-edit-save"
            text: "Save"
            flat: true
            enabled: EditItemRules.hasName(nameField.text)
            onClicked: dialog.save()
        }
    }
}
