import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// The bar's way to the sync status panel: two turning arrows.
ToolButton {
    id: button
    objectName: "list-sync-status"

    property VantrelPantrixApp app

    enabled: app !== null
    ToolTip.visible: hovered
    ToolTip.text: "Sync status"
    Accessible.name: "Sync status"
    onClicked: app.push("/sync")

    PathIcon {
        anchors.centerIn: parent
        size: 22
        color: button.Material.foreground
        path: "M12 4V1L8 5l4 4V6c3.31 0 6 2.69 6 6 0 1.01-.25 1.97-.7 2.8l1.46 1.46C19.54 15.03 20 13.57 20 12c0-4.42-3.58-8-8-8zm0 14c-3.31 0-6-2.69-6-6 0-1.01.25-1.97.7-2.8L5.24 7.74C4.46 8.97 4 10.43 4 12c0 4.42 3.58 8 8 8v3l4-4-4-4v3z"
    }
}
