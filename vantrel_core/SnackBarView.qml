import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// Draws the notice of a snack bar host at the bottom of its parent.
Rectangle {
    id: bar
    objectName: "snack-bar"

    property SnackBarHost host

    visible: host !== null && host.visible
    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.margins: 12
    height: row.implicitHeight + 24
    radius: 4
    color: Material.theme === Material.Dark ? "#E6E1E5" : "#313033"
    z: 1000

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        Label {
            objectName: "snack-bar-text"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: bar.host ? bar.host.text : ""
            color: Material.theme === Material.Dark ? "#313033" : "#F4EFF4"
        }
        Button {
            objectName: "snack-bar-action"
            visible: bar.host !== null && bar.host.actionLabel.length > 0
            flat: true
            text: bar.host ? bar.host.actionLabel : ""
            onClicked: bar.host.triggerAction()
        }
    }
}
