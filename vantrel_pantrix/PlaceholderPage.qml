import QtQuick
import QtQuick.Controls.Material
import Vantrel.Pantrix

// Stands in for a screen that is not part of this build, and shows the
// router's error page (an unknown location).
Page {
    id: page
    objectName: "placeholder-page"

    property VantrelPantrixApp app
    property string listId
    property string message

    background: Rectangle { color: page.app ? page.app.theme.surface : "transparent" }
    header: ToolBar {
        Material.background: page.app ? page.app.theme.surface : undefined
        Material.elevation: 0
        AppTitle {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            text: page.listId.length > 0 ? page.listId : ""
        }
    }

    Label {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        text: page.message.length > 0 ? page.message : page.app ? page.app.pages.location : ""
    }
}
