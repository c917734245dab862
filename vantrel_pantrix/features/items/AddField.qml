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
    readonly property alias field: field

    implicitHeight: field.implicitHeight + 16

    TextField {
        id: field
        objectName: "add-item-field"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        leftPadding: 40
        enabled: area.model !== null && !area.model.atLimit
        placeholderText: area.model ? area.model.hint : ""
        text: area.model ? area.model.text : ""
        inputMethodHints: Qt.ImhNoPredictiveText
        onTextEdited: area.model.text = text
        onAccepted: area.model.submit()
        onActiveFocusChanged: if (area.model) area.model.setFocused(activeFocus)
        Keys.onPressed: (event) => {
            if (area.model && area.model.handleKey(event.key, event.modifiers, event.isAutoRepeat))
                event.accepted = true
        }

        Label {
            // A shopping cart at the start of the field.
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            // Drawn with a glyph every font has: the cart icon of the design is not in the app's assets.
            text: "+"
            font.pixelSize: 20
            opacity: 0.6
        }

        TapHandler {
            onPressedChanged: if (pressed && area.model) area.model.pointerDown()
            onTapped: if (area.model) area.model.tapped()
        }
    }
}
