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
    /// The app's colours: the notice is drawn in the inverse surface colour,
    /// its action in the inverse primary colour.
    property AppThemeColors colors

    visible: host !== null && host.visible
    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.margins: 12
    height: row.implicitHeight + 24
    radius: 4
    color: colors ? colors.inverseSurface : Material.theme === Material.Dark ? "#E6E1E5" : "#313033"
    z: 1000

    // Floating buttons of the page under it move up by this much while it shows.
    Binding {
        target: bar.host
        property: "coveredHeight"
        value: bar.visible ? bar.height + bar.anchors.bottomMargin : 0
        when: bar.host !== null
    }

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
            color: bar.colors ? bar.colors.onInverseSurface : Material.theme === Material.Dark ? "#313033" : "#F4EFF4"
        }
        Button {
            objectName: "snack-bar-action"
            visible: bar.host !== null && bar.host.actionLabel.length > 0
            flat: true
            // The style's text colour is meant for the page, not for the notice's inverse surface.
            Material.foreground: bar.colors ? bar.colors.inversePrimary
                                            : Material.theme === Material.Dark ? "#006E1C" : "#78DC77"
            text: bar.host ? bar.host.actionLabel : ""
            onClicked: bar.host.triggerAction()
        }
    }
}
