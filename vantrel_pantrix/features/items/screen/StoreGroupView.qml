import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// One store group of the list screen (a real store or the Unknown Store):
// header, then the section blocks in columns, or the rows of the unknown group.
ReorderSlot {
    id: group

    property string storeId
    property bool unknownStore
    property bool collapsed
    /// The first store of the list's order: no space above it.
    property bool isFirst
    property int itemCount
    property var blocks
    property var items
    property ListScreenState screen
    property AppThemeColors colors
    property string listId
    /// The part of the list in view, in this group's coordinates.
    property real viewTop: 0
    property real viewHeight: 0
    /// Whether the list's column has given the group its place (rows are made only then).
    property bool placed: false
    /// Whether the group reaches into the part of the list from half a view
    /// above to half a view below the part in view, once it has its place.
    readonly property bool nearView: placed && viewTop < height + viewHeight / 2 && viewTop + viewHeight * 1.5 > 0
    /// The part in view as the group's parts see it: far from the view, far
    /// above them for good, so a group far away does not pass every move of
    /// the view (or of itself) on to each of its blocks.
    readonly property real partsViewTop: nearView ? viewTop : -Infinity

    signal editRequested(string itemId)
    signal moveRequested(string itemId)
    signal deleteStoreRequested(string storeId, string name)

    // Where a hovering item would land: {heading, sectionId, unsectioned, label}.
    readonly property var spot: content.item && content.item.hovered && screen
                                ? screen.dropSpotFor(storeId, screen.itemDrag.draggedItem) : ({})

    objectName: unknownStore ? "store-slot-unknown" : "store-slot-" + storeId
    registry: screen ? screen.reorderDrag : null
    entryId: storeId
    scope: "list:" + listId
    kind: "store"
    barColor: colors ? colors.primary : Material.accentColor
    height: laidOutHeight

    Connections {
        target: group.parent
        ignoreUnknownSignals: true
        // The list's column places only what is shown and has a size (before
        // the list is shown or has its width, the groups stay at its top).
        function onPositioningComplete() {
            if (group.visible && group.width > 0 && group.height > 0)
                group.placed = true
        }
    }

    // The group's height, worked out as its parts lay themselves out: the
    // header, then the blocks (a header and their rows each) in columns, or
    // the rows of the Unknown Store. A group far from the view stands in for
    // itself by it; its parts are made the first time it comes near the view,
    // and kept from then on (as a section block's are). Made or not, the
    // group takes the same height, so making its parts never moves what lies
    // below it while the list places them.
    readonly property real topPadding: isFirst ? 0 : 15
    readonly property real rowHeight: screen ? screen.model.rowHeight : 56
    /// The height of a header (the group's, and each block's), and the columns' figures.
    readonly property real headerHeight: 44
    readonly property real columnWidth: 320
    readonly property real columnGap: 12
    readonly property real blockGap: 8
    readonly property real partHeight: {
        if (collapsed)
            return 0
        if (unknownStore)
            return items ? items.count * rowHeight : 0
        return blocks && screen ? screen.model.blockColumnsHeight(blocks.itemCounts, width - 32, rowHeight,
                                                                       headerHeight, columnWidth, columnGap, blockGap) : 0
    }
    readonly property real laidOutHeight: topPadding + headerHeight + (partHeight > 0 ? 8 + partHeight : 0)
    property bool made: false
    onNearViewChanged: if (nearView) made = true

    /// Where the row `row` of block `block` (of the Unknown Store's rows, for
    /// -1) is in the group, made or not; the group's parts are made for it.
    function rowTop(block, row) {
        made = true
        return content.item.rowTop(block, row)
    }

    Loader {
        id: content
        width: parent.width
        height: parent.height
        active: group.made
        sourceComponent: zoneComponent
    }

    Component {
        id: zoneComponent
        DropZone {
            id: zone
            objectName: group.unknownStore ? "" : "store-zone-" + group.storeId
            /// The height the parts take (the group's, worked out beforehand).
            readonly property real contentHeight: column.implicitHeight
            function rowTop(block, row) {
                if (block < 0)
                    return unknownRows.y + row * group.rowHeight
                return blockColumns.y + blockRepeater.itemAt(block).y + group.headerHeight + row * group.rowHeight
            }
            controller: group.unknownStore || !group.screen ? null : group.screen.itemDrag
            onDropped: (item) => group.screen.dropOnStore(group.storeId, item)

            // The header, then the blocks or the rows 8 below it; the parts are
            // placed by bindings, so the group's height is right as soon as its
            // parts know theirs, before the list places the groups by it.
            Item {
                id: column
                width: parent.width
                readonly property real topPadding: group.topPadding
                readonly property Item part: blockColumns.visible ? blockColumns : unknownRows
                readonly property bool partShown: part.visible && part.height > 0
                implicitHeight: topPadding + headerZone.height + (partShown ? 8 + part.height : 0)

                DropZone {
                    id: headerZone
                    y: column.topPadding
                    width: parent.width
                    height: header.implicitHeight
                    controller: group.unknownStore && group.screen ? group.screen.itemDrag : null
                    onDropped: (item) => group.screen.dropOnUnknownStore(item)

                    GroupHeader {
                        id: header
                        objectName: group.unknownStore ? "no-store" : "store-" + group.storeId
                        anchors.fill: parent
                        screen: group.screen
                        colors: group.colors
                        label: group.unknownStore ? "Unknown Store" : group.name
                        count: group.itemCount
                        collapsed: group.collapsed
                        collapsible: true
                        canDelete: !group.unknownStore
                        storeStyle: !group.unknownStore
                        highlighted: group.unknownStore ? headerZone.hovered : group.spot.heading === true
                        pendingLabel: group.spot.label !== undefined ? group.spot.label : ""
                        collapseKey: group.unknownStore ? "unknown-store-collapse" : "store-collapse-" + group.storeId
                        menuKey: group.unknownStore ? "" : "store-menu-" + group.storeId
                        entryId: group.storeId
                        entryScope: "list:" + group.listId
                        entryKind: "store"
                        onToggled: group.unknownStore ? group.screen.toggleUnknownStore()
                                                      : group.screen.toggleStore(group.storeId)
                        onRenamed: (name) => group.unknownStore ? group.screen.nameUnknownStore(name)
                                                                : group.screen.renameStore(group.storeId, name)
                        onDeleteRequested: group.deleteStoreRequested(group.storeId, group.name)
                    }
                }

                SectionColumns {
                    id: blockColumns
                    x: 16
                    y: headerZone.y + headerZone.height + 8
                    width: parent.width - 32
                    visible: !group.unknownStore && !group.collapsed
                    columnWidth: group.columnWidth
                    columnGap: group.columnGap
                    rowGap: group.blockGap
                    Repeater {
                        id: blockRepeater
                        model: group.unknownStore ? null : group.blocks
                        delegate: SectionBlockView {
                            sectionId: model.sectionId
                            name: model.name
                            unsectioned: model.unsectioned
                            orderScope: model.orderScope
                            items: model.items
                            screen: group.screen
                            colors: group.colors
                            storeId: group.storeId
                            spot: group.spot
                            viewTop: group.partsViewTop - blockColumns.y - y
                            viewHeight: group.viewHeight
                            groupPlaced: group.placed
                            onEditRequested: (itemId) => group.editRequested(itemId)
                            onMoveRequested: (itemId) => group.moveRequested(itemId)
                        }
                    }
                }

                WindowedItemRows {
                    id: unknownRows
                    x: 16
                    y: headerZone.y + headerZone.height + 8
                    width: parent.width - 32
                    visible: group.unknownStore && !group.collapsed
                    items: group.unknownStore ? group.items : null
                    screen: group.screen
                    colors: group.colors
                    scope: "items:-:"
                    viewTop: group.partsViewTop - y
                    viewHeight: group.viewHeight
                    placed: group.placed
                    onEditRequested: (id) => group.editRequested(id)
                    onMoveRequested: (id) => group.moveRequested(id)
                }
            }
        }
    }
}
