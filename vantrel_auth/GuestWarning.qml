import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Material
import Vantrel.Pantrix

// What working without an account means, with the three ways on.
ColumnLayout {
    id: warning

    property VantrelPantrixApp app

    signal continueClicked()
    signal createAccountClicked()
    signal loginClicked()

    spacing: 12

    Label {
        Layout.fillWidth: true
        text: "When you skip creating an account"
        font.pixelSize: 22
        font.bold: true
        wrapMode: Text.WordWrap
    }
    Repeater {
        model: [
            "Your data will live only on this device. It will not be backed up to the cloud.",
            "You won't be able to sync your lists between devices.",
            "You won't be able to share your lists with other people."
        ]
        // The bullet in a column of its own: wrapped lines start under the text.
        delegate: RowLayout {
            required property string modelData
            required property int index
            Layout.fillWidth: true
            spacing: 8
            Label {
                objectName: "guest-warning-bullet-" + index
                Layout.alignment: Qt.AlignTop
                text: "\u2022"
            }
            Label {
                objectName: "guest-warning-point-" + index
                Layout.fillWidth: true
                text: modelData
                wrapMode: Text.WordWrap
            }
        }
    }
    FilledButton {
        objectName: "guest-continue"
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: "Continue"
        textColor: warning.app ? warning.app.theme.onPrimary : "white"
        onClicked: warning.continueClicked()
    }
    Button {
        objectName: "guest-create-account"
        Layout.fillWidth: true
        text: "Create an account"
        flat: true
        font.capitalization: Font.MixedCase
        onClicked: warning.createAccountClicked()
    }
    Button {
        objectName: "guest-login"
        Layout.fillWidth: true
        text: "Log in with an existing account"
        flat: true
        font.capitalization: Font.MixedCase
        onClicked: warning.loginClicked()
    }
}
