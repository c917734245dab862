import QtQuick
import QtQuick.Controls.Material
import Vantrel.Pantrix

// Shown until the stored session has been checked.
Page {
    id: page
    objectName: "splash-screen"

    property VantrelPantrixApp app

    background: Rectangle { color: page.app ? page.app.theme.surface : "transparent" }
    header: ToolBar {
        Material.background: page.app ? page.app.theme.surface : undefined
        Material.elevation: 0
        AppTitle {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
        }
    }

    BusyIndicator {
        objectName: "splash-progress"
        anchors.centerIn: parent
        running: true
    }
}
