import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// The add field pinned at the top of the list screen. Its panel is drawn by
// SuggestionsPanel; the rules live in AddFieldModel.
Item {
    id: area

    property AddFieldModel model
    // Takes a paste of several lines (one line pastes as typed text).
    property PasteConfirmation paste
    readonly property alias field: field

    implicitHeight: field.implicitHeight + 16

    // While a row's menu is open the field keeps its panel: the menu takes the
    // keyboard for a moment, and the field gets it back when the menu closes.
    property bool holdFocus: false
    // The context menu key (or Shift+F10) on the keyboard row asks for its menu.
    signal rowMenuRequested(int index)

    TextField {
        id: field
        objectName: "add-item-field"
        Accessible.name: "Add item"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        leftPadding: 40
        enabled: area.model !== null && !area.model.atLimit
        placeholderText: area.model ? area.model.hint : ""
        maximumLength: area.model ? area.model.maximumLength : 32767
        text: area.model ? area.model.text : ""
        inputMethodHints: Qt.ImhNoPredictiveText
        onTextEdited: area.model.text = text
        onAccepted: area.model.submit()
        onActiveFocusChanged: if (area.model && !(area.holdFocus && !activeFocus)) area.model.setFocused(activeFocus)
        Keys.onPressed: (event) => {
            if (event.matches(StandardKey.Paste) && area.paste && area.paste.pasteFromClipboard()) {
                event.accepted = true
                return
            }
            const menuKey = event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))
            if (menuKey && area.model && area.model.open && area.model.keyboardRow >= 0) {
                area.rowMenuRequested(area.model.keyboardRow)
                event.accepted = true
                return
            }
            if (area.model && area.model.handleKey(event.key, event.modifiers, event.isAutoRepeat))
                event.accepted = true
        }

        PathIcon {
            // A shopping cart at the start of the field.
            objectName: "add-item-icon"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            size: 20
            color: field.color
            opacity: 0.6
            path: "M7 18c-1.1 0-1.99.9-1.99 2S5.9 22 7 22s2-.9 2-2-.9-2-2-2zM1 2v2h2l3.6 7.59-1.35 2.45c-.16.28-.25.61-.25.96 0 1.1.9 2 2 2h12v-2H7.42c-.14 0-.25-.11-.25-.25l.03-.12.9-1.63h7.45c.75 0 1.41-.41 1.75-1.03l3.58-6.49c.08-.14.12-.31.12-.48 0-.55-.45-1-1-1H5.21l-.94-2H1zm16 16c-1.1 0-1.99.9-1.99 2s.89 2 1.99 2 2-.9 2-2-.9-2-2-2z"
        }

        TapHandler {
            onPressedChanged: if (pressed && area.model) area.model.pointerDown()
            onTapped: if (area.model) area.model.tapped()
        }
    }
}
