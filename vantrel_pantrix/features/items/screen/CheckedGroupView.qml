import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// The Recently Checked Off group: header, the checked rows in columns of up to
// 320 px (only those near the part of the list in view are made: up to 1,000
// rows are checked at a time), and the note.
Column {
    id: group
    objectName: "checked-group"

    property ListScreenState screen
    property AppThemeColors colors
    property color bannerColor
    /// The part of the list in view, in this group's coordinates.
    property real viewTop: 0
    property real viewHeight: 0
    /// Whether the list's column has given the group its place, and the group
    /// its rows theirs (rows are made only then).
    property bool placed: false
    property bool partsPlaced: false

    signal editRequested(string itemId)
    signal moveRequested(string itemId)

    spacing: 0
    visible: screen.model.hasCheckedGroup
    // A column places only what is shown and has a size: the rest stays at its top.
    onPositioningComplete: if (visible && width > 0) partsPlaced = true

    Connections {
        target: group.parent
        ignoreUnknownSignals: true
        function onPositioningComplete() { if (group.visible && group.width > 0) group.placed = true }
    }

    Item { width: 1; height: group.screen.model.hasStores ? 16 : 0 }
    Rectangle {
        width: parent.width
        height: 44
        color: group.bannerColor
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            spacing: 4
            ToolButton {
                objectName: "checked-collapse"
                text: group.screen.model.checkedCollapsed ? "\u25B8" : "\u25BE"
                font.pixelSize: 18
                Accessible.name: GroupHeaderRules.toggleName("Recently Checked Off",
                                                             group.screen.model.checkedCollapsed)
                onClicked: group.screen.toggleCheckedGroup()
            }
            Label {
                objectName: "checked-header"
                Layout.fillWidth: true
                font.bold: true
                text: group.screen.model.checkedTitle
            }
        }
    }
    /// Where the checked row `row` is in the group.
    function rowTop(row) {
        return checkedRows.y + checkedRows.topPadding + Math.floor(row / checkedRows.columns) * checkedRows.pitch
    }

    WindowedItemRows {
        id: checkedRows
        objectName: "checked-rows"
        x: 16
        width: parent.width - 32
        multiColumn: true
        gap: 12
        lineGap: 4
        topPadding: 4
        items: group.screen.model.checkedItems
        screen: group.screen
        colors: group.colors
        canUncheck: group.screen.model.canUncheck
        viewTop: group.viewTop - y
        viewHeight: group.viewHeight
        placed: group.placed && group.partsPlaced
        onEditRequested: (id) => group.editRequested(id)
        onMoveRequested: (id) => group.moveRequested(id)
    }
    Label {
        objectName: "checked-note"
        visible: !group.screen.model.checkedCollapsed
        x: 16
        width: parent.width - 32
        topPadding: 8
        wrapMode: Text.WordWrap
        font.pixelSize: 12
        opacity: 0.6
        text: "Checked off items will disappear in 24 hours, but remain in history as suggestions"
    }
}
