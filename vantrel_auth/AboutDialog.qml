import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// The app's name, logo and version.
Dialog {
    id: dialog
    objectName: "about-dialog"

    property MainMenu menu

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    Overlay.modal: ModalScrim {}
    background: DialogSurface {}
    title: menu ? menu.aboutTitle : ""
    width: Math.min(360, parent ? parent.width - 32 : 360)

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 16
        Image {
            objectName: "about-logo"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 112
            Layout.preferredHeight: 112
            source: "qrc:/qt/qml/Vantrel/Pantrix/assets/images/logo.png"
            sourceSize.width: 224
            sourceSize.height: 224
            fillMode: Image.PreserveAspectFit
        }
        TextEdit {
            objectName: "version-number"
            Layout.alignment: Qt.AlignHCenter
            readOnly: true
            selectByMouse: true
            text: dialog.menu ? dialog.menu.versionLine : ""
            color: Material.foreground
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "about-ok"
            text: "OK"
            flat: true
            onClicked: dialog.close()
        }
    }
}
