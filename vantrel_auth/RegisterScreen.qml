import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Material
import Vantrel.Pantrix

// "/register": create an account, or go on without one.
Page {
    id: page
    objectName: "register-screen"
    Accessible.name: "Create an account"

    property VantrelPantrixApp app

    RegisterForm {
        id: form
        app: page.app
    }

    background: Rectangle { color: page.app ? page.app.theme.surface : "transparent" }
    header: ToolBar {
        Material.background: page.app ? page.app.theme.surface : undefined
        Material.elevation: 0
        AppTitle {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            text: "Create account"
        }
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        Item {
            width: scroll.availableWidth
            implicitHeight: column.implicitHeight + 48

            ColumnLayout {
                id: column
                width: Math.min(420, parent.width - 32)
                anchors.horizontalCenter: parent.horizontalCenter
                y: 24
                spacing: 8

                ColumnLayout {
                    Layout.fillWidth: true
                    visible: !form.showGuestWarning
                    spacing: 8

                    FieldLabel {
                        objectName: "register-email-label"
                        app: page.app
                        text: "Email"
                    }
                    TextField {
                        id: emailField
                        objectName: "register-email"
                        Layout.fillWidth: true
                        Accessible.name: "Email"
                        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                        text: form.email
                        onTextEdited: form.email = text
                        Keys.onReturnPressed: passwordField.forceActiveFocus()
                        Keys.onEnterPressed: passwordField.forceActiveFocus()
                    }
                    FieldError {
                        objectName: "register-email-error"
                        app: page.app
                        text: form.emailError
                    }
                    FieldLabel {
                        objectName: "register-password-label"
                        app: page.app
                        text: "Password (min 8 characters)"
                    }
                    TextField {
                        id: passwordField
                        objectName: "register-password"
                        Layout.fillWidth: true
                        Accessible.name: "Password (min 8 characters)"
                        echoMode: TextInput.Password
                        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                        text: form.password
                        onTextEdited: form.password = text
                        Keys.onReturnPressed: confirmField.forceActiveFocus()
                        Keys.onEnterPressed: confirmField.forceActiveFocus()
                    }
                    FieldError {
                        objectName: "register-password-error"
                        app: page.app
                        text: form.passwordError
                    }
                    FieldLabel {
                        objectName: "register-confirm-label"
                        app: page.app
                        text: "Confirm password"
                    }
                    TextField {
                        id: confirmField
                        objectName: "register-confirm"
                        Layout.fillWidth: true
                        Accessible.name: "Confirm password"
                        echoMode: TextInput.Password
                        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                        text: form.confirm
                        onTextEdited: form.confirm = text
                        Keys.onReturnPressed: form.submit()
                        Keys.onEnterPressed: form.submit()
                    }
                    FieldError {
                        objectName: "register-confirm-error"
                        app: page.app
                        text: form.confirmError
                    }
                    FieldError {
                        objectName: "register-error"
                        app: page.app
                        text: form.error
                        font.pixelSize: 14
                    }
                    SubmitButton {
                        objectName: "register-submit"
                        Layout.topMargin: 8
                        text: "Create account"
                        busy: form.busy
                        textColor: page.app ? page.app.theme.onPrimary : "white"
                        onClicked: form.submit()
                    }
                    Button {
                        Layout.fillWidth: true
                        flat: true
                        font.capitalization: Font.MixedCase
                        text: "I already have an account"
                        onClicked: form.go("/login")
                    }
                    Button {
                        objectName: "register-skip"
                        Layout.fillWidth: true
                        flat: true
                        font.capitalization: Font.MixedCase
                        text: "Continue without an account"
                        onClicked: form.skip()
                    }
                }

                GuestWarning {
                    objectName: "guest-warning"
                    Layout.fillWidth: true
                    visible: form.showGuestWarning
                    app: page.app
                    onContinueClicked: form.continueAsGuest()
                    onCreateAccountClicked: form.hideGuestWarning()
                    onLoginClicked: form.go("/login")
                }
            }
        }
    }
}
