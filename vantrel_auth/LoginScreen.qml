import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Material
import Vantrel.Pantrix

// "/login": sign in with e-mail and password, or go on without an account.
Page {
    id: page
    objectName: "login-screen"
    Accessible.name: "Sign in"

    property VantrelPantrixApp app

    LoginForm {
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
            text: "Sign in"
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

                    Label {
                        objectName: "session-ended-notice"
                        Layout.fillWidth: true
                        visible: form.sessionEnded
                        text: "You were signed out. Sign in again to keep your lists in sync."
                        wrapMode: Text.WordWrap
                        padding: 12
                        color: page.app ? page.app.theme.onErrorContainer : "black"
                        background: Rectangle {
                            radius: 8
                            color: page.app ? page.app.theme.errorContainer : "pink"
                        }
                    }
                    FieldLabel {
                        objectName: "login-email-label"
                        app: page.app
                        text: "Email"
                    }
                    TextField {
                        id: emailField
                        objectName: "login-email"
                        Layout.fillWidth: true
                        Accessible.name: "Email"
                        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                        text: form.email
                        onTextEdited: form.email = text
                        Keys.onReturnPressed: passwordField.forceActiveFocus()
                        Keys.onEnterPressed: passwordField.forceActiveFocus()
                    }
                    FieldError {
                        objectName: "login-email-error"
                        app: page.app
                        text: form.emailError
                    }
                    FieldLabel {
                        objectName: "login-password-label"
                        app: page.app
                        text: "Password"
                    }
                    TextField {
                        id: passwordField
                        objectName: "login-password"
                        Layout.fillWidth: true
                        Accessible.name: "Password"
                        echoMode: TextInput.Password
                        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                        text: form.password
                        onTextEdited: form.password = text
                        Keys.onReturnPressed: form.submit()
                        Keys.onEnterPressed: form.submit()
                    }
                    FieldError {
                        objectName: "login-password-error"
                        app: page.app
                        text: form.passwordError
                    }
                    FieldError {
                        objectName: "login-error"
                        app: page.app
                        text: form.error
                        font.pixelSize: 14
                    }
                    SubmitButton {
                        objectName: "login-submit"
                        Layout.topMargin: 8
                        text: "Sign in"
                        busy: form.busy
                        textColor: page.app ? page.app.theme.onPrimary : "white"
                        onClicked: form.submit()
                    }
                    Button {
                        Layout.fillWidth: true
                        flat: true
                        font.capitalization: Font.MixedCase
                        text: "Create an account"
                        onClicked: form.go("/register")
                    }
                    Button {
                        objectName: "login-skip"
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
                    onCreateAccountClicked: form.go("/register")
                    onLoginClicked: form.hideGuestWarning()
                }
            }
        }
    }
}
