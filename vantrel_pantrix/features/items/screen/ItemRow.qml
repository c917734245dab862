import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// One item of the list screen: check box, name and notes, menu, swipe to
// delete, and drag to another group or (with a scope) to another place.
ReorderSlot {
    id: slot

    property ListScreenState screen
    property var listItem
    property string itemId
    property string itemName
    property string itemNotes
    property bool itemChecked
    /// The section the row is shown in ("" in groups without sections).
    property string sectionName
    property bool canUncheck: true
    property AppThemeColors colors

    signal editRequested(string itemId)
    signal moveRequested(string itemId)

    readonly property bool reorderable: scope.length > 0
    property bool dragging: false

    objectName: reorderable ? "item-slot-" + itemId : ""
    registry: reorderable && screen ? screen.itemDrag : null
    entryId: itemId
    name: itemName
    kind: "item"
    barColor: colors ? colors.primary : Material.accentColor
    width: Math.min(320, parent ? parent.width : 320)
    height: Math.max(44, content.implicitHeight + 8)

    function choose(value) {
        if (value === "edit")
            slot.editRequested(slot.itemId)
        else if (value === "move")
            slot.moveRequested(slot.itemId)
        else if (value === "delete")
            slot.screen.deleteItem(slot.itemId)
    }

    ContextMenuRegion {
        id: region
        objectName: "item-menu-" + slot.itemId
        anchors.fill: parent
        entries: [
            { text: "Edit", value: "edit", key: "item-edit-" + slot.itemId },
            { text: "Move", value: "move", key: "item-move-" + slot.itemId },
            { text: "Delete", value: "delete", key: "item-delete-" + slot.itemId }
        ]
        onSelected: (value) => slot.choose(value)

        DoubleClickArea {
            // Watches the row's clicks without taking them: a double click edits.
            anchors.fill: parent
            onDoubleClicked: slot.editRequested(slot.itemId)
        ItemGesture {
            id: gesture
            objectName: "item-" + slot.itemId
            anchors.fill: parent
            // What a screen reader says of the row: name, notes and section.
            Accessible.role: Accessible.ListItem
            Accessible.name: [slot.itemName, slot.itemNotes, slot.sectionName].filter((t) => t.length > 0).join(", ")
            Accessible.checkable: true
            Accessible.checked: slot.itemChecked
            activeFocusOnTab: true
            swipeEnabled: true
            dragEnabled: !slot.itemChecked
            errorColor: slot.colors ? slot.colors.error : "#B3261E"
            onErrorColor: slot.colors ? slot.colors.onError : "white"
            onSwiped: slot.screen.deleteItem(slot.itemId)
            onHold: (position) => region.openAt(position)
            // By keys: the menu key (or Shift+F10) opens the menu, Space checks, Enter edits.
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
                    region.openAt(gesture.mapToItem(null, gesture.width / 2, gesture.height / 2))
                } else if (event.key === Qt.Key_Space) {
                    slot.screen.toggleItem(slot.itemId)
                } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    slot.editRequested(slot.itemId)
                } else {
                    return
                }
                event.accepted = true
            }
            // The keyboard focus shows as a ring around the row.
            Rectangle {
                objectName: "item-focus-" + slot.itemId
                anchors.fill: parent
                z: 2
                visible: gesture.activeFocus
                color: "transparent"
                radius: 4
                border.width: 2
                border.color: slot.colors ? slot.colors.primary : Material.accentColor
            }
            onDragStart: (position) => {
                slot.dragging = true
                slot.screen.itemDrag.start(gesture, slot.listItem, position)
            }
            onDragMove: (position) => slot.screen.itemDrag.move(position)
            onDragEnd: (position) => {
                slot.dragging = false
                slot.screen.itemDrag.drop(position)
            }
            onDragCancel: {
                slot.dragging = false
                slot.screen.itemDrag.cancel()
            }

            RowLayout {
                id: content
                x: gesture.offset
                width: gesture.width
                height: gesture.height
                spacing: 0

                RowCheckBox {
                    objectName: "check-" + slot.itemId
                    Accessible.name: slot.itemName
                    checked: slot.itemChecked
                    enabled: !slot.itemChecked || slot.canUncheck
                    onToggled: slot.screen.toggleItem(slot.itemId)
                }
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    Label {
                        id: title
                        objectName: "item-title-" + slot.itemId
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 8
                        elide: Text.ElideRight
                        opacity: slot.dragging ? 0.4 : 1
                        font.strikeout: slot.itemChecked
                        color: slot.itemChecked ? Material.hintTextColor : Material.foreground
                        textFormat: Text.StyledText
                        text: ItemRowText.title(slot.itemName, slot.itemNotes,
                                                slot.itemChecked ? Material.hintTextColor
                                                                 : Qt.rgba(Material.foreground.r,
                                                                           Material.foreground.g,
                                                                           Material.foreground.b, 0.6))
                    }
                }
            }
        }
        }
    }
}
