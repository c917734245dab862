import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// A full-width strip telling that the app works offline and how many changes wait.
Rectangle {
    id: banner
    objectName: "offline-banner"

    property int pending: 0
    // The theme's secondary container colour and its text colour.
    property color containerColor: "#D0E8D0"
    property color textColor: "#0C1F0E"

    implicitHeight: row.implicitHeight + 16
    color: containerColor

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 8
        Label {
            // A crossed-out cloud.
            text: "\u2601"
            font.pixelSize: 18
            font.strikeout: true
            color: banner.textColor
        }
        Label {
            objectName: "offline-banner-text"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: Banners.offlineText(banner.pending)
            color: banner.textColor
        }
    }
}
