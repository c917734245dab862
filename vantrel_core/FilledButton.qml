import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A filled button whose text takes the colour given for the theme's primary
// (the style's own choice is white, unreadable on the dark theme's light green).
Button {
    id: button
    property color textColor: "white"
    highlighted: true
    contentItem: Label {
        text: button.text
        font: button.font
        color: button.enabled ? button.textColor : button.Material.hintTextColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
