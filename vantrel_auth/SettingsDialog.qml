import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// The colour scheme choice; a choice applies at once.
Dialog {
    id: dialog
    objectName: "settings-dialog"

    property MainMenu menu

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    Overlay.modal: ModalScrim {}
    background: DialogSurface {}
    title: "Settings"
    width: Math.min(360, parent ? parent.width - 32 : 360)

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        ColumnLayout {
            width: parent.width
            spacing: 4
            Label {
                text: "Colors"
                font.bold: true
            }
            RadioButton {
                objectName: "theme-light"
                text: "Light"
                checked: dialog.menu !== null && dialog.menu.themeMode === "light"
                onClicked: dialog.menu.chooseThemeMode("light")
            }
            RadioButton {
                objectName: "theme-dark"
                text: "Dark"
                checked: dialog.menu !== null && dialog.menu.themeMode === "dark"
                onClicked: dialog.menu.chooseThemeMode("dark")
            }
            RadioButton {
                objectName: "theme-auto"
                text: "Auto"
                checked: dialog.menu !== null && dialog.menu.themeMode === "system"
                onClicked: dialog.menu.chooseThemeMode("system")
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "settings-done"
            text: "Done"
            flat: true
            onClicked: dialog.close()
        }
    }
}
