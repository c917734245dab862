import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Material

// A filled button that shows a small spinning indicator instead of its text while busy.
Button {
    id: button
    property bool busy: false
    property color labelColor: Material.primaryHighlightedTextColor
    Layout.fillWidth: true
    highlighted: true
    font.capitalization: Font.MixedCase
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
            color: button.labelColor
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
