import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl

// The check box of an item row, drawn as the style's check box with no text:
// the same size, box, check mark, ripple and the small bounce of a box that
// turns checked (a checked row plays it as it is made). A row's box never
// shows a partial check, and its colours and check mark never blend (checking
// or unchecking moves the item to another group, where a new row shows it), so
// the parts for those are left out.
T.CheckBox {
    id: control

    padding: 8
    verticalPadding: padding + 7
    spacing: 8
    // As the style's, whose (empty) text sits after the box and the spacing.
    implicitWidth: leftPadding + implicitIndicatorWidth + spacing + rightPadding
    implicitHeight: implicitIndicatorHeight + topPadding + bottomPadding

    indicator: Rectangle {
        id: box
        x: control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 18
        implicitHeight: 18
        radius: 2
        color: "transparent"
        border.width: control.checked ? width / 2 : 2
        border.color: !control.enabled ? control.Material.hintTextColor
                    : control.checked ? control.Material.accentColor : control.Material.secondaryTextColor

        Image {
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
            width: 14
            height: 14
            visible: control.checked
            source: "qrc:/qt-project.org/imports/QtQuick/Controls/Material/images/check.png"
            fillMode: Image.PreserveAspectFit
        }

        states: State {
            name: "checked"
            when: control.checkState === Qt.Checked
        }
        transitions: Transition {
            SequentialAnimation {
                // Down 2 pixels in size, and back.
                NumberAnimation { target: box; property: "scale"; to: 1 - 2 / box.width; duration: 120 }
                NumberAnimation { target: box; property: "scale"; to: 1; duration: 120 }
            }
        }

        Ripple {
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
            width: 28
            height: 28
            z: -1
            anchor: control
            pressed: control.pressed
            active: enabled && (control.down || control.visualFocus || control.hovered)
            color: control.checked ? control.Material.highlightedRippleColor : control.Material.rippleColor
        }
    }
}
