import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// The header of a store group, the Unknown Store group, a section block or an
// unsectioned block: name, rename in place, collapse control, menu, and the
// handle that drags the group to reorder it.
Rectangle {
    id: header

    property ListScreenState screen
    property AppThemeColors colors
    property string label
    property var count: null
    property bool collapsed: false
    property bool collapsible: false
    property bool canDelete: false
    property bool storeStyle: false
    property bool highlighted: false
    property string pendingLabel
    property string collapseKey
    property string menuKey
    // The reorder entry: the group's id, scope, name and kind.
    property string entryId
    property string entryScope
    property string entryKind: "section"

    signal toggled()
    signal renamed(string name)
    signal deleteRequested()

    property bool editing: false
    /// Renamed, dragged or holding the keyboard focus: a header made only near
    /// the part of the list in view is kept while busy.
    readonly property bool busy: editing || handle.dragging || handle.activeFocus
    readonly property string shownLabel: GroupHeaderRules.label(label, count, collapsed)

    implicitHeight: 44
    color: highlighted ? (colors ? colors.primaryContainer : Material.accentColor)
                       : storeStyle ? (colors ? colors.surfaceVariant : Material.background) : "transparent"

    // The rename field and the collapse control are made only while needed:
    // a list has hundreds of headers, and every item they hold adds to the cost
    // of moving them.
    function startEditing() {
        header.editing = true
        const field = renameLoader.item
        field.text = header.label
        field.forceActiveFocus()
    }
    function finish() {
        if (!header.editing)
            return
        const text = renameLoader.item ? renameLoader.item.text : header.label
        header.editing = false
        const name = GroupHeaderRules.renameResult(header.label, text)
        if (name.length > 0)
            header.renamed(name)
    }
    function cancel() {
        header.editing = false
    }

    ContextMenuRegion {
        id: region
        objectName: header.menuKey
        anchors.fill: parent
        entries: GroupHeaderRules.menuItems(header.canDelete)
        onSelected: (value) => {
            if (value === "edit")
                header.startEditing()
            else if (value === "delete")
                header.deleteRequested()
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: header.collapsible ? 4 : 12
            anchors.rightMargin: 12
            spacing: 4

            Loader {
                active: header.collapsible
                visible: active
                sourceComponent: ToolButton {
                    objectName: header.collapseKey
                    text: header.collapsed ? "\u25B8" : "\u25BE"
                    font.pixelSize: 18
                    Accessible.name: GroupHeaderRules.toggleName(header.label, header.collapsed)
                    onClicked: header.toggled()
                }
            }
            DoubleClickArea {
                // Watches the handle's clicks without taking them: a double click renames.
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !header.editing
                onDoubleClicked: header.startEditing()
                ItemGesture {
                    id: handle
                    anchors.fill: parent
                    swipeEnabled: false
                    dragEnabled: header.screen !== null && header.entryId.length > 0
                    onHold: (position) => region.openAt(position)
                    // By keys: Tab reaches a header that has a menu, and the
                    // menu key (or Shift+F10) opens it.
                    activeFocusOnTab: header.menuKey.length > 0
                    Accessible.role: Accessible.Heading
                    Accessible.name: header.shownLabel
                    Keys.onPressed: (event) => {
                        if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
                            region.openAt(handle.mapToItem(null, handle.width / 2, handle.height / 2))
                            event.accepted = true
                        }
                    }
                    Rectangle {
                        // The keyboard focus shows as a ring around the title.
                        anchors.fill: parent
                        z: 2
                        visible: handle.activeFocus
                        color: "transparent"
                        radius: 4
                        border.width: 2
                        border.color: header.colors ? header.colors.primary : Material.accentColor
                    }
                    onDragStart: (position) => header.screen.reorderDrag.start(handle, header.entryId,
                                                                               header.entryScope, header.label,
                                                                               header.entryKind, position)
                    onDragMove: (position) => header.screen.reorderDrag.move(position)
                    onDragEnd: (position) => header.screen.reorderDrag.drop(position)
                    onDragCancel: header.screen.reorderDrag.cancel()
                    Label {
                        objectName: "group-title"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        elide: Text.ElideRight
                        font.bold: true
                        text: GroupHeaderRules.title(header.shownLabel, header.highlighted, header.pendingLabel)
                    }
                }
            }
            Loader {
                id: renameLoader
                Layout.fillWidth: true
                active: header.editing
                visible: active
                sourceComponent: WordCapsTextField {
                    objectName: "rename-field"
                    maximumLength: NameDialogRules.maximumLength
                    font.bold: true
                    capitaliseWords: true
                    onAccepted: header.finish()
                    onActiveFocusChanged: if (!activeFocus) header.finish()
                    Keys.onEscapePressed: (event) => {
                        header.cancel()
                        event.accepted = true
                    }
                    // A click anywhere else (a row, the list's background)
                    // ends the rename as Enter does; it takes no focus there.
                    PressOutside { onPressedOutside: header.finish() }
                }
            }
        }
    }
}
