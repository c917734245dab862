import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// The Recently Checked Off group: header, the checked rows in columns of up to
// 320 px, and the note. The rows stand on a grid of equal cells, so only those
// near the part of the list in view get a delegate (up to 1,000 rows are
// checked at a time).
Column {
    id: group
    objectName: "checked-group"

    property ListScreenState screen
    property AppThemeColors colors
    property color bannerColor
    /// The part of the list in view, in this group's coordinates.
    property real viewTop: 0
    property real viewHeight: 0

    signal editRequested(string itemId)
    signal moveRequested(string itemId)

    spacing: 0
    visible: screen.model.hasCheckedGroup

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
    Item {
        id: rows
        objectName: "checked-rows"
        x: 16
        width: parent.width - 32

        readonly property int gap: 12
        readonly property int topPadding: 4
        readonly property real cellWidth: Math.min(320, width)
        readonly property int columns: Math.max(1, Math.floor((width + gap) / (cellWidth + gap)))
        // Every row has the same height; the rows made tell it (after the frame,
        // as making rows depends on it).
        property real rowHeight: 56
        property real madeRowHeight: 56
        function takeRowHeight(value) {
            if (value > 0 && value !== rowHeight) {
                madeRowHeight = value
                Qt.callLater(rows.applyRowHeight)
            }
        }
        function applyRowHeight() { rowHeight = madeRowHeight }
        readonly property real pitch: rowHeight + gap
        readonly property int lines: Math.ceil(group.screen.model.checkedItems.count / columns)
        // Lines from half a view above to half a view below what is in view.
        readonly property real margin: group.viewHeight / 2
        readonly property real windowTop: group.viewTop - y - topPadding - margin
        readonly property int firstLine: Math.max(0, Math.floor(windowTop / pitch))
        readonly property int lastLine: Math.min(lines - 1,
                                                 Math.floor((windowTop + group.viewHeight + 2 * margin) / pitch))

        height: topPadding + Math.max(0, lines * pitch - gap)

        Repeater {
            model: RowWindowModel {
                id: shownRows
                source: group.screen.model.checkedItems
                first: rows.firstLine * rows.columns
                size: Math.max(0, rows.lastLine - rows.firstLine + 1) * rows.columns
            }
            delegate: ItemRow {
                x: (model.position % rows.columns) * (rows.cellWidth + rows.gap)
                y: rows.topPadding + Math.floor(model.position / rows.columns) * rows.pitch
                width: rows.cellWidth
                onHeightChanged: rows.takeRowHeight(height)
                Component.onCompleted: rows.takeRowHeight(height)
                screen: group.screen
                colors: group.colors
                listItem: model.item
                itemId: model.itemId
                itemName: model.name
                itemNotes: model.notes
                itemChecked: model.checked
                canUncheck: group.screen.model.canUncheck
                onEditRequested: (id) => group.editRequested(id)
                onMoveRequested: (id) => group.moveRequested(id)
            }
        }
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
