import QtQuick
import Vantrel.Pantrix

// Item rows on a grid of equal cells (one column, or as many cells of up to
// `maximumCellWidth` as fit when `multiColumn`). Only the rows from half a view
// above to half a view below the part of the list in view are made (those out
// of view after the window's next frame); a row being
// dragged stays made while the list scrolls it away. No rows are made before the
// item has its place (`placed`): until its containers lay it out it sits at their
// top and would believe itself in view.
Item {
    id: rows

    property ItemRowsModel items
    property ListScreenState screen
    property AppThemeColors colors
    /// The reorder scope of the rows ("" for none).
    property string scope
    /// The section the rows belong to, for what a screen reader says of them.
    property string sectionName
    property bool canUncheck: true
    /// The part of the list in view, in this item's coordinates.
    property real viewTop: 0
    property real viewHeight: 0
    property bool placed: true
    property bool multiColumn: false
    property real maximumCellWidth: 320
    /// Space between cells across, and between lines.
    property int gap: 0
    property int lineGap: gap
    property int topPadding: 0

    signal editRequested(string itemId)
    signal moveRequested(string itemId)

    readonly property real cellWidth: Math.min(maximumCellWidth, width)
    readonly property int columns: multiColumn ? Math.max(1, Math.floor((width + gap) / (cellWidth + gap))) : 1
    // Every row has the same height, one for the whole screen (measured once).
    readonly property real rowHeight: screen ? screen.model.rowHeight : 56
    function unpin() { shownRows.pinned = -1 }

    readonly property real pitch: rowHeight + lineGap
    readonly property int lines: Math.ceil((items ? items.count : 0) / columns)
    // The rows from half a view above the part in view to half a view below it,
    // worked out in one step from the inputs: a window bound in parts (its
    // first row, then its size) would drop a row that stays, between the two.
    readonly property point span: {
        const margin = viewHeight / 2
        const windowTop = viewTop - topPadding - margin
        const firstLine = Math.max(0, Math.floor(windowTop / pitch))
        const lastLine = Math.min(lines - 1, Math.floor((windowTop + viewHeight + 2 * margin) / pitch))
        return Qt.point(firstLine * columns, placed ? Math.max(0, lastLine - firstLine + 1) * columns : 0)
    }
    // The rows of the part in view: made at once. Those only near it are made
    // after the next frame, so that a change shows without waiting for them.
    readonly property point viewSpan: {
        const firstLine = Math.max(0, Math.floor((viewTop - topPadding) / pitch))
        const lastLine = Math.min(lines - 1, Math.floor((viewTop - topPadding + viewHeight) / pitch))
        return Qt.point(firstLine * columns, Math.max(0, lastLine - firstLine + 1) * columns)
    }

    implicitHeight: topPadding + Math.max(0, lines * pitch - lineGap)
    height: implicitHeight

    Repeater {
        model: RowWindowModel {
            id: shownRows
            source: rows.items
            span: rows.span
            viewSpan: rows.viewSpan
            frames: rows.Window.window
        }
        delegate: ItemRow {
            x: (model.position % rows.columns) * (rows.cellWidth + rows.gap)
            y: rows.topPadding + Math.floor(model.position / rows.columns) * rows.pitch
            width: rows.cellWidth
            onDraggingChanged: {
                if (dragging)
                    shownRows.pinned = model.position
                else
                    Qt.callLater(rows.unpin)
            }
            screen: rows.screen
            colors: rows.colors
            listItem: model.item
            itemId: model.itemId
            itemName: model.name
            itemNotes: model.notes
            sectionName: rows.sectionName
            itemChecked: model.checked
            canUncheck: rows.canUncheck
            scope: rows.scope
            onEditRequested: (id) => rows.editRequested(id)
            onMoveRequested: (id) => rows.moveRequested(id)
        }
    }
}
