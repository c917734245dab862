import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// A section block (or a store's unsectioned block): a reorder slot holding a
// drop group with the block's header and rows.
ReorderSlot {
    id: block

    property string sectionId
    property bool unsectioned
    property string orderScope
    property var items
    property ListScreenState screen
    property AppThemeColors colors
    property string storeId
    property var spot: ({})
    /// The part of the list in view, in this block's coordinates.
    property real viewTop: 0
    property real viewHeight: 0
    /// Whether the store group holding the block has its place.
    property bool groupPlaced: true
    /// Whether the section columns have given the block its place.
    property bool placed: false

    signal editRequested(string itemId)
    signal moveRequested(string itemId)

    readonly property bool alreadyHere: dropZone !== null && dropZone.hovered && screen
                                        && screen.isInBlock(screen.itemDrag.draggedItem, storeId, sectionId, unsectioned)
    /// Whether the block reaches into the part of the list from half a view
    /// above to half a view below the part in view, once it has its place.
    readonly property bool nearView: groupPlaced && placed && viewTop < height + viewHeight / 2
                                     && viewTop + viewHeight * 1.5 > 0
    readonly property bool spotHere: unsectioned ? spot.unsectioned === true : spot.sectionId === sectionId

    objectName: unsectioned ? "no-section-block-" + storeId : "section-block-" + sectionId
    registry: screen ? screen.reorderDrag : null
    entryId: sectionId
    scope: storeId
    kind: "section"
    barColor: colors ? colors.primary : Material.accentColor
    // A header and its rows, made or not (the made parts take just that
    // height): a block that comes near the view as the columns place it, and
    // is made then, does not change its height while it is being placed.
    height: 44 + (items ? items.count : 0) * (screen ? screen.model.rowHeight : 56)

    Connections {
        target: block.parent
        ignoreUnknownSignals: true
        function onLaidOut() { if (block.visible) block.placed = true }
    }

    // A block far from the view stands in for itself by its height alone;
    // its drop zone, header and rows are made the first time it comes near
    // the view, and kept from then on. (No block is near the view as it is
    // made: it has no place yet.)
    property bool made: false
    onNearViewChanged: if (nearView) made = true
    readonly property Item dropZone: content.item

    Loader {
        id: content
        active: block.made
        sourceComponent: Component {
            DropZone {
                id: dropGroup
                width: Math.min(320, block.width)
                height: rows.implicitHeight
                controller: block.screen ? block.screen.itemDrag : null
                onDropped: (item) => block.screen.dropOnBlock(block.storeId, block.sectionId, block.unsectioned, item)

                Rectangle {
                    anchors.fill: parent
                    radius: 4
                    visible: (dropGroup.hovered && !block.alreadyHere) || block.spotHere
                    color: block.colors ? block.colors.primaryContainer : Material.accentColor
                    opacity: 0.5
                }

                // The header, then the rows; placed by bindings, so the block's height
                // is right as soon as it knows its rows. Like the rows, the header is
                // made only near the part of the list in view (a list has hundreds of
                // blocks), and kept while it is renamed or dragged.
                Item {
                    id: rows
                    width: parent.width
                    implicitHeight: header.height + itemRows.height
                    Loader {
                        id: header
                        width: parent.width
                        height: 44 // a group header's height, made or not
                        /// Whether the header is busy (it says so itself).
                        property bool held: false
                        active: block.nearView || held
                        sourceComponent: headerComponent
                    }
                    WindowedItemRows {
                        id: itemRows
                        y: header.height
                        width: parent.width
                        items: block.items
                        screen: block.screen
                        colors: block.colors
                        scope: block.orderScope
                        sectionName: block.unsectioned ? "" : block.name
                        // Far from the view, far above the rows for good (see StoreGroupView).
                        viewTop: block.nearView ? block.viewTop - y : -Infinity
                        viewHeight: block.viewHeight
                        placed: block.groupPlaced && block.placed
                        onEditRequested: (id) => block.editRequested(id)
                        onMoveRequested: (id) => block.moveRequested(id)
                    }

                    Component {
                        id: headerComponent
                        GroupHeader {
                            objectName: block.unsectioned ? "no-section-" + block.storeId : "section-" + block.sectionId
                            screen: block.screen
                            colors: block.colors
                            label: block.unsectioned ? "Unknown" : block.name
                            menuKey: ""
                            entryId: block.sectionId
                            entryScope: block.storeId
                            entryKind: "section"
                            onBusyChanged: header.held = busy
                            onRenamed: (name) => block.unsectioned ? block.screen.renameUnsectioned(block.storeId, name)
                                                                   : block.screen.renameSection(block.sectionId, name)
                        }
                    }
                }
            }
        }
    }
}
