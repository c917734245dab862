import QtQuick
import QtQuick.Controls.Material

// An invisible one-point text field. Screens focus it just before they open a
// naming dialog, so that the dialog's own field takes the focus smoothly.
TextField {
    id: field
    objectName: "keyboard-primer"
    width: 1
    height: 1
    padding: 0
    topInset: 0
    bottomInset: 0
    opacity: 0
    font.pixelSize: 1
    background: null
    // Never reached by Tab, and nothing for a screen reader: it only passes the focus on.
    activeFocusOnTab: false
    Accessible.ignored: true

    function prime() {
        field.forceActiveFocus()
    }
}
