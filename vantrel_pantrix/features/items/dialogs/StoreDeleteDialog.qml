import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// Asks before a store is deleted; its items stay on the list under Unknown Store.
Dialog {
    id: dialog
    objectName: "delete-store-dialog"

    property ListScreenState screen
    property AppThemeColors colors
    property string storeId
    property string storeName

    function openFor(id, name) {
        storeId = id
        storeName = name
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    Overlay.modal: ModalScrim {}
    background: DialogSurface {}
    width: Math.min(400, parent ? parent.width - 32 : 400)
    title: "Delete " + storeName + "?"
    // The text wraps to the dialog's width, so its height follows from the
    // width and never feeds back into it.
    contentItem: Label {
        objectName: "delete-store-text"
        wrapMode: Text.WordWrap
        text: "The sections in it are removed. Its items stay on the list under Unknown Store."
    }
    footer: DialogButtonBox {
        Button {
            objectName: "cancel-delete-store"
            text: "Cancel"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        // Deleting cannot be undone: it is drawn in the theme's error colour.
        FilledButton {
            objectName: "confirm-delete-store"
            text: "Delete"
            fillColor: dialog.colors ? dialog.colors.error : "#BA1A1A"
            textColor: dialog.colors ? dialog.colors.onError : "white"
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
    onAccepted: screen.deleteStore(storeId)
}
