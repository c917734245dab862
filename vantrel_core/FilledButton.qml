import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A filled button in the colours given for it: by default the theme's primary
// (the accent) with the text colour the screen passes for it (the style's own
// choice is white, unreadable on the dark theme's light green). It draws its
// own surface: the style's is drawn through a shader effect, which the
// software renderer leaves out, and the button would show as its text alone.
Button {
    id: button
    property color textColor: "white"
    property color fillColor: Material.accentColor
    // A shadow under it, for a button that floats over the page.
    property bool raised: false
    property real radius: height / 2
    highlighted: true
    font.capitalization: Font.MixedCase
    contentItem: Label {
        text: button.text
        font: button.font
        color: button.enabled ? button.textColor : button.Material.hintTextColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitWidth: 64
        implicitHeight: button.Material.buttonHeight
        radius: button.radius
        color: button.enabled ? button.fillColor : button.Material.buttonDisabledColor

        Rectangle {
            visible: button.raised && button.enabled
            z: -1
            y: 2
            width: parent.width
            height: parent.height
            radius: parent.radius
            color: "black"
            opacity: 0.2
        }
        // Hover and press: the text colour laid thinly over the fill.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: button.textColor
            opacity: button.down ? 0.16 : button.hovered ? 0.08 : 0
        }
    }
}
