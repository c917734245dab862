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
    Accessible.name: pageState.status === "found" ? pageState.listName : "List"

    property VantrelPantrixApp app
    property string listId

    ListPageState {
        id: pageState
        app: page.app
        listId: page.listId
    }

    background: Rectangle { color: page.app ? page.app.theme.surface : "transparent" }
    // Once the list is found, the list screen brings its own bar.
    header: ToolBar {
        visible: pageState.status !== "found"
        Material.background: page.app ? page.app.theme.surface : undefined
        Material.elevation: 0
        RowLayout {
            anchors.fill: parent
            anchors.rightMargin: 16
            BackToListsButton {
                visible: pageState.status !== "starting"
                app: page.app
            }
            AppTitle {
                Layout.fillWidth: true
                Layout.leftMargin: pageState.status === "starting" ? 16 : 0
                text: pageState.status === "found" ? pageState.listName : ""
            }
        }
    }

    BusyIndicator {
        objectName: "list-page-spinner"
        anchors.centerIn: parent
        visible: pageState.status === "starting"
        running: visible
    }

    Label {
        objectName: "list-page-message"
        anchors.centerIn: parent
        visible: pageState.status === "loading" || pageState.status === "gone"
        text: pageState.message
    }

    Loader {
        objectName: "list-screen-loader"
        anchors.fill: parent
        active: pageState.status === "found"
        sourceComponent: ListScreen {
            app: page.app
            listId: page.listId
            listName: pageState.listName
        }
    }
}
