import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// Find in list: a field at the top of the list screen; Enter moves the
// keyboard focus to the next item whose name holds the text (Shift+Enter to
// the one before), scrolled into view. Escape closes it.
Popup {
    id: bar
    objectName: "find-bar"

    property Item page
    property DesktopCommands finder
    property AppThemeColors colors
    /// The id of the item found last.
    property string current

    function listScreen() { return finder ? finder.visibleItem(page, "list-screen") : null }
    function canFind() { return listScreen() !== null }

    parent: Overlay.overlay
    x: parent ? parent.width - width - 16 : 0
    y: 8
    width: 320
    padding: 8
    focus: true
    closePolicy: Popup.CloseOnEscape
    onOpened: { field.forceActiveFocus(); field.selectAll() }

    function find(backwards) {
        const screen = listScreen()
        const match = screen ? screen.findItem(field.text, current, backwards) : ""
        current = match
        result.text = match ? "" : (field.text.length > 0 ? "Not found" : "")
        if (match) {
            bar.close()
            // The row is made for the part of the list now in view.
            Qt.callLater(() => {
                const row = finder.visibleItem(listScreen(), "item-" + match)
                if (row)
                    row.forceActiveFocus()
            })
        }
    }

    contentItem: RowLayout {
        spacing: 8
        TextField {
            id: field
            objectName: "find-field"
            Layout.fillWidth: true
            placeholderText: "Find in list"
            Accessible.name: "Find in list"
            Keys.onReturnPressed: (event) => bar.find((event.modifiers & Qt.ShiftModifier) !== 0)
            Keys.onEnterPressed: (event) => bar.find((event.modifiers & Qt.ShiftModifier) !== 0)
        }
        Label {
            id: result
            objectName: "find-result"
        }
    }
}
