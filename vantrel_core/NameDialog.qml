import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Vantrel.Pantrix

// Asks for a name. Closes with `finished(name)`: the trimmed text, or null
// when cancelled or closed any other way.
Dialog {
    id: dialog

    property string actionLabel
    property string initialText
    property string fieldKey
    property string actionKey
    property string hint
    property int maximumLength: NameDialogRules.maximumLength
    // "sentences" or "words": how the keyboard capitalises.
    property string capitalization: "sentences"
    // Text on the filled action button; screens pass their theme's colour.
    property color actionTextColor: "white"

    signal finished(var name)

    property bool submitted: false
    readonly property alias field: nameField
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    Overlay.modal: ModalScrim {}
    background: DialogSurface {}
    width: Math.min(400, parent ? parent.width - 32 : 400)

    function submit() {
        if (!NameDialogRules.canSubmit(nameField.text))
            return
        submitted = true
        const name = NameDialogRules.result(nameField.text)
        close()
        finished(name)
    }

    onAboutToShow: {
        submitted = false
        nameField.text = initialText
    }
    onOpened: nameField.forceActiveFocus()
    onClosed: if (!submitted) finished(null)

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 4

        Label {
            text: "Name"
            font.pixelSize: 12
            color: Material.accentColor
        }
        WordCapsTextField {
            id: nameField
            objectName: dialog.fieldKey
            Layout.fillWidth: true
            placeholderText: dialog.hint
            maximumLength: dialog.maximumLength
            capitaliseWords: dialog.capitalization === "words"
            EnterKey.type: Qt.EnterKeyDone
            Keys.onReturnPressed: dialog.submit()
            Keys.onEnterPressed: dialog.submit()
        }
        Label {
            Layout.alignment: Qt.AlignRight
            text: nameField.length + "/" + dialog.maximumLength
            font.pixelSize: 12
            opacity: 0.7
        }
    }

    footer: DialogButtonBox {
        Button {
            text: "Cancel"
            flat: true
            font.capitalization: Font.MixedCase
            onClicked: dialog.close()
        }
        FilledButton {
            objectName: dialog.actionKey
            text: dialog.actionLabel
            textColor: dialog.actionTextColor
            font.capitalization: Font.MixedCase
            enabled: NameDialogRules.canSubmit(nameField.text)
            onClicked: dialog.submit()
        }
    }
}
