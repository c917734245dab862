import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Material
import Vantrel.Pantrix

// A filled button that shows a small spinning indicator instead of its text while busy.
FilledButton {
    id: button
    property bool busy: false
    Layout.fillWidth: true
    enabled: !busy
    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Label {
            id: label
            anchors.centerIn: parent
            visible: !button.busy
            text: button.text
            font: button.font
            color: button.textColor
        }
        BusyIndicator {
            objectName: button.objectName + "-progress"
            anchors.centerIn: parent
            visible: button.busy
            running: button.busy
            width: 20
            height: 20
        }
    }
}
