import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// The sharing dialog of one list, over a ListShareDialog state object.
Dialog {
    id: dialog
    objectName: "share-dialog"

    property ListShareDialog model
    // The colour of error texts; screens pass the theme's.
    property color errorColor: Material.color(Material.Red)
    // Text on the filled Share button; the screen passes its theme's colour.
    property color filledTextColor: "white"

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    Overlay.modal: ModalScrim {}
    background: DialogSurface {}
    width: Math.min(480, parent ? parent.width - 32 : 480)
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)
    title: model ? model.title : ""

    onAboutToShow: if (model) model.open()
    onAboutToHide: if (model) model.close()

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: scroller.availableWidth
            spacing: 12

            Label {
                objectName: "share-explanation"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: dialog.model ? dialog.model.explanation : ""
            }

            Label {
                objectName: "share-limit-notice"
                visible: dialog.model !== null && dialog.model.owner && dialog.model.atLimit
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: dialog.model ? dialog.model.limitNotice : ""
            }

            TextField {
                id: emailField
                objectName: "share-email"
                visible: dialog.model !== null && dialog.model.owner
                enabled: dialog.model !== null && dialog.model.canShare
                Layout.fillWidth: true
                placeholderText: "Email address"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                text: dialog.model ? dialog.model.email : ""
                onTextEdited: dialog.model.email = text
                onAccepted: dialog.model.share()
            }

            FilledButton {
                objectName: "share-submit"
                visible: dialog.model !== null && dialog.model.owner
                enabled: dialog.model !== null && dialog.model.canShare
                Layout.alignment: Qt.AlignRight
                text: "Share"
                textColor: dialog.filledTextColor
                onClicked: dialog.model.share()
            }

            Label {
                objectName: "share-error"
                visible: dialog.model !== null && dialog.model.hasError
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                color: dialog.errorColor
                text: dialog.model ? dialog.model.error : ""
            }

            BusyIndicator {
                objectName: "share-members-loading"
                visible: dialog.model !== null && !dialog.model.loaded
                running: visible
                Layout.alignment: Qt.AlignHCenter
            }

            Repeater {
                model: dialog.model ? dialog.model.members : null
                delegate: ItemDelegate {
                    id: row
                    required property string userId
                    required property string title
                    required property string subtitle
                    required property bool removable

                    objectName: "member-" + userId
                    Layout.fillWidth: true
                    hoverEnabled: false
                    contentItem: RowLayout {
                        spacing: 8
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                objectName: "member-title-" + row.userId
                                Layout.fillWidth: true
                                text: row.title
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Label {
                                objectName: "member-subtitle-" + row.userId
                                Layout.fillWidth: true
                                text: row.subtitle
                                elide: Text.ElideRight
                                opacity: 0.7
                                font.pixelSize: 12
                            }
                        }
                        ToolButton {
                            objectName: "remove-member-" + row.userId
                            visible: row.removable
                            enabled: dialog.model.canRevoke
                            text: "\u2715"
                            ToolTip.visible: hovered
                            ToolTip.text: "Remove access"
                            onClicked: dialog.model.revoke(row.userId)
                        }
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "share-done"
            text: "Done"
            flat: true
            onClicked: dialog.close()
        }
    }
}
