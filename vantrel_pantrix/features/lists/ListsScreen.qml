import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// The home of the app: every list the user can see, with its counts.
Page {
    id: page
    objectName: "lists-screen"
    Accessible.name: "Lists"

    property VantrelPantrixApp app
    property string listId
    // Text on the filled buttons: the theme's colour on its primary.
    readonly property color filledTextColor: app ? app.theme.onPrimary : "white"

    ListsScreenState {
        id: screen
        objectName: "lists-state"
        app: page.app
    }
    Component.onDestruction: screen.dispose()

    background: Rectangle { color: page.app ? page.app.theme.surface : "transparent" }
    header: ToolBar {
        Material.background: page.app ? page.app.theme.surface : undefined
        Material.elevation: 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            AppTitle {
                Layout.fillWidth: true
                fullTitle: screen.status !== "starting"
                text: screen.status !== "starting" ? "Vantrel Pantrix" : ""
            }
            MainMenuButton {
                visible: screen.menu !== null
                menu: screen.menu
            }
        }
    }

    BusyIndicator {
        objectName: "lists-spinner"
        anchors.centerIn: parent
        visible: screen.status === "starting" || screen.status === "loading"
        running: visible
    }

    ColumnLayout {
        anchors.centerIn: parent
        visible: screen.status === "failed"
        spacing: 16
        Label {
            objectName: "lists-load-error"
            Layout.maximumWidth: page.width - 32
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            text: screen.loadError
        }
        FilledButton {
            objectName: "lists-try-again"
            Layout.alignment: Qt.AlignHCenter
            text: "Try again"
            textColor: page.filledTextColor
            onClicked: screen.tryAgain()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        visible: screen.status === "loaded"
        spacing: 0

        // One point high: the layout would otherwise give it a text field's height.
        KeyboardPrimerField {
            id: primer
            Layout.preferredWidth: 1
            Layout.preferredHeight: 1
        }

        GuestBanner {
            Layout.fillWidth: true
            visible: screen.guest
            containerColor: page.app ? page.app.theme.secondaryContainer : containerColor
            textColor: page.app ? page.app.theme.onSecondaryContainer : textColor
            onSignIn: screen.signIn()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: listView
                objectName: "lists-view"
                anchors.fill: parent
                clip: true
                model: screen.lists
                boundsBehavior: Flickable.DragOverBounds
                // Pulling down past the top runs a sync.
                onDragEnded: if (contentY < originY - 64) screen.refresh()
                header: Item {
                    width: listView.width
                    height: screen.refreshing ? 48 : 0
                    BusyIndicator {
                        objectName: "lists-refreshing"
                        anchors.centerIn: parent
                        visible: screen.refreshing
                        running: visible
                        height: 40
                    }
                }
                footer: Item { width: listView.width; height: 88 }
                delegate: ListRowView {
                    width: listView.width
                    screen: screen
                    onRenameRequested: (id) => { primer.prime(); page.rename(id) }
                    onMenuChosen: (value, id) => page.menuChosen(value, id)
                }
            }

            // Refresh by keys and by the wheel pulling past the top.
            DesktopRefresh {
                objectName: "lists-wheel-pull"
                list: listView
                keysEnabled: page.visible && (screen.status === "loaded" || screen.status === "failed")
                busy: screen.refreshing
                onRefresh: screen.refresh()
            }

            Label {
                objectName: "lists-empty"
                visible: screen.empty
                anchors.horizontalCenter: parent.horizontalCenter
                y: 120
                text: "No lists yet. Create one to get started."
            }

            FilledButton {
                objectName: "new-list-button"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.rightMargin: 16
                // Above the app's notice while one shows, so that it stays in reach.
                anchors.bottomMargin: 16 + (page.app ? page.app.snackBars.coveredHeight : 0)
                text: "+  New list"
                textColor: page.filledTextColor
                raised: true
                radius: 16
                onClicked: page.newList()
            }
        }
    }

    function newList() {
        const next = screen.newList()
        if (next === "sign-in-prompt") {
            signInPrompt.open()
        } else if (next === "name") {
            primer.prime()
            newListDialog.open()
        }
    }

    function rename(id) {
        renameDialog.targetId = id
        renameDialog.initialText = screen.nameOf(id)
        renameDialog.open()
    }

    function menuChosen(value, id) {
        if (value === "share") {
            const view = shareDialog.createObject(page)
            view.model = screen.createShareDialog(id, view)
            // The dialog also closes when the page goes away under it: then it is already being destroyed.
            view.closed.connect(() => { if (typeof view.destroy === "function") view.destroy() })
            view.open()
        } else if (value === "rename") {
            primer.prime()
            page.rename(id)
        } else if (value === "delete") {
            deleteDialog.targetId = id
            deleteDialog.open()
        }
    }

    Dialog {
        id: signInPrompt
        objectName: "sign-in-prompt"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        Overlay.modal: ModalScrim {}
        background: DialogSurface {}
        width: Math.min(400, page.width - 32)
        title: "Sign in to add lists"
        Label {
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Lists you create are kept on the server, so you need an account to make more than one."
        }
        footer: DialogButtonBox {
            Button {
                objectName: "sign-in-prompt-not-now"
                text: "Not now"
                flat: true
                onClicked: signInPrompt.close()
            }
            FilledButton {
                objectName: "sign-in-prompt-sign-in"
                text: "Sign in"
                textColor: page.filledTextColor
                onClicked: {
                    signInPrompt.close()
                    screen.signIn()
                }
            }
        }
    }

    NameDialog {
        id: newListDialog
        objectName: "new-list-dialog"
        title: "New list"
        actionLabel: "Create"
        initialText: ""
        fieldKey: "new-list-name"
        actionKey: "new-list-create"
        hint: "Weekly shop"
        maximumLength: 100
        capitalization: "sentences"
        actionTextColor: page.filledTextColor
        onFinished: (name) => { if (name !== null) screen.createList(name) }
    }

    NameDialog {
        id: renameDialog
        objectName: "rename-list-dialog"
        property string targetId
        title: "Rename list"
        actionLabel: "Save"
        fieldKey: "rename-list-name"
        actionKey: "rename-list-save"
        hint: "Weekly shop"
        maximumLength: 100
        capitalization: "sentences"
        actionTextColor: page.filledTextColor
        onFinished: (name) => { if (name !== null) screen.renameList(targetId, name) }
    }

    Dialog {
        id: deleteDialog
        objectName: "delete-list-dialog"
        property string targetId
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        Overlay.modal: ModalScrim {}
        background: DialogSurface {}
        width: Math.min(400, page.width - 32)
        title: targetId.length > 0 ? screen.deleteTitle(targetId) : ""
        Label {
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Its items, stores and sections are deleted too. This cannot be undone."
        }
        footer: DialogButtonBox {
            Button {
                objectName: "cancel-delete-list"
                text: "Cancel"
                flat: true
                onClicked: deleteDialog.close()
            }
            // Deleting cannot be undone: it is drawn in the theme's error colour.
            FilledButton {
                objectName: "confirm-delete-list"
                text: "Delete"
                fillColor: page.app ? page.app.theme.error : "#BA1A1A"
                textColor: page.app ? page.app.theme.onError : "white"
                onClicked: {
                    deleteDialog.close()
                    screen.deleteList(deleteDialog.targetId)
                }
            }
        }
    }

    Component {
        id: shareDialog
        ListShareDialogView {
            errorColor: page.app ? page.app.theme.error : errorColor
            filledTextColor: page.filledTextColor
        }
    }
}
