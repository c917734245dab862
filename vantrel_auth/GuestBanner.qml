import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// A full-width strip telling a guest that the lists stay on this device.
Rectangle {
    id: banner
    objectName: "guest-banner"

    signal signIn()
    property color containerColor: "#E8F0E4"
    property color textColor: "#1A1C19"

    implicitHeight: row.implicitHeight + 8
    color: containerColor

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 8
        Label {
            objectName: "guest-banner-text"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: Banners.guestText
            color: banner.textColor
        }
        Button {
            objectName: "guest-sign-in"
            flat: true
            text: "Sign in"
            onClicked: banner.signIn()
        }
    }
}
