import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// The page of one list: the list screen once the list is found, else a
// spinner, "Loading…" or a note that the list is gone.
Page {
    id: page
    objectName: "list-page"

    property VantrelPantrixApp app
    property string listId

    ListPageState {
        id: state
        app: page.app
        listId: page.listId
    }

    background: Rectangle { color: page.app ? page.app.theme.surface : "transparent" }
    header: ToolBar {
        Material.background: page.app ? page.app.theme.surface : undefined
        Material.elevation: 0
        RowLayout {
            anchors.fill: parent
            anchors.rightMargin: 16
            BackToListsButton {
                visible: state.status !== "starting"
                app: page.app
            }
            AppTitle {
                Layout.fillWidth: true
                Layout.leftMargin: state.status === "starting" ? 16 : 0
                text: state.status === "found" ? state.listName : ""
            }
        }
    }

    BusyIndicator {
        objectName: "list-page-spinner"
        anchors.centerIn: parent
        visible: state.status === "starting"
        running: visible
    }

    Label {
        objectName: "list-page-message"
        anchors.centerIn: parent
        visible: state.status === "loading" || state.status === "gone"
        text: state.message
    }

    // Where the screen of the list goes.
    Label {
        objectName: "list-screen-placeholder"
        anchors.centerIn: parent
        visible: state.status === "found"
        text: state.listName
        font.pixelSize: 18
        opacity: 0.6
    }
}
