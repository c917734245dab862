import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// Back to all lists: pops when there is a page below, else goes to "/".
ToolButton {
    id: button
    objectName: "back-to-lists"

    property VantrelPantrixApp app

    text: "\u2190"
    font.pixelSize: 20
    ToolTip.visible: hovered
    ToolTip.text: "All lists"
    onClicked: {
        if (button.app.canPop())
            button.app.pop()
        else
            button.app.go("/")
    }
}
