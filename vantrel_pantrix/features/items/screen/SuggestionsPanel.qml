import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// The suggestions under the add field: the guessed row first, then the offered
// rows. Keys and clicks go to the AddFieldModel.
Item {
    id: panel
    objectName: "add-item-suggestions"

    property AddFieldModel model
    property AppThemeColors colors
    property real maximumHeight: 400

    // A likely row's menu: hiding the item from the empty field's offer.
    signal hideRequested(string name)
    // The row menu closed: the field takes the keyboard back.
    signal menuClosed()
    readonly property bool menuOpen: rowMenu.visible

    function openRowMenu(index) {
        const row = list.itemAtIndex(index)
        if (!row || !row.hideable)
            return
        rowMenu.name = row.name
        rowMenu.popup(row, 16, row.height / 2)
    }

    visible: model !== null && model.open
    height: Math.max(0, Math.min(list.contentHeight, maximumHeight))
    z: 500

    // It floats above the list: a soft shadow of faint rings, wider and
    // fainter outwards and a little lower than the panel (drawn without
    // shader effects, which a software-drawn scene lacks).
    Repeater {
        model: 4
        delegate: Rectangle {
            required property int index
            readonly property real spread: index + 1
            x: -spread
            y: -spread + 2
            width: panel.width + 2 * spread
            height: panel.height + 2 * spread
            radius: 4 + spread
            color: Qt.rgba(0, 0, 0, 0.06)
        }
    }

    // A new text shows its rows from the top. The view would otherwise keep
    // in place the rows it had laid out for the text before, and with rows
    // moved or inserted above them the top ones (the guessed row first)
    // would sit scrolled out of view.
    property bool showFromTop: false

    function keepKeyboardRowVisible() {
        if (model && model.open && list.count > 0)
            listKeeper.restart()
    }

    // The pointer over the panel: rows come and go under it as the wheel turns,
    // and the panel stays where the user scrolled it.
    HoverHandler { id: pointerOver }

    Timer {
        // After the frame: the row under the keyboard stays in view, while
        // the pointer is not over the panel.
        id: listKeeper
        interval: 0
        onTriggered: {
            if (panel.showFromTop) {
                panel.showFromTop = false
                list.positionViewAtBeginning()
            }
            if (panel.model && panel.model.keyboardRow >= 0 && !pointerOver.hovered)
                list.positionViewAtIndex(panel.model.keyboardRow, ListView.Contain)
        }
    }
    Connections {
        target: panel.model
        function onStateChanged() { panel.keepKeyboardRowVisible() }
        function onTextChanged() {
            panel.showFromTop = true
            listKeeper.restart()
        }
    }

    // The panel's inside without its rounded corners, in the surface's own
    // colour under it: square and solid, so the scene knows the panel hides
    // what lies below it, and a keystroke repaints the panel alone instead of
    // the list and the shadow under the panel as well. (A rounded surface
    // counts as see-through.) The wide one reaches the panel's sides, under
    // the border, so the shadow below shows through at the corners only: a
    // keystroke does not repaint the shadow rings down the whole panel.
    Repeater {
        model: 2
        delegate: Rectangle {
            required property int index
            readonly property real inset: index === 0 ? 0 : surface.radius
            x: inset
            y: surface.radius + surface.border.width - inset
            width: panel.width - 2 * inset
            height: panel.height - 2 * y
            color: surface.color
        }
    }

    Rectangle {
        id: surface
        anchors.fill: parent
        color: panel.colors ? panel.colors.surface : Material.background
        border.color: panel.colors ? panel.colors.outlineVariant : "#C0C0C0"
        radius: 4
        clip: true

        // As tall as the panel may grow, not as the panel is: the panel's
        // height follows the list's content height, which the list computes
        // anew for its own height.
        ListView {
            id: list
            objectName: "add-item-suggestions-list"
            width: parent.width
            height: Math.max(0, panel.maximumHeight)
            model: panel.model ? panel.model.rows : null
            // Each keystroke offers other names: rows are kept for reuse, not
            // made anew, and only the rows in view are filled in.
            reuseItems: true
            cacheBuffer: 0
            boundsBehavior: Flickable.StopAtBounds
            header: Rectangle {
                objectName: "add-item-guess"
                visible: panel.model !== null && panel.model.hasGuess
                width: list.width
                height: visible ? 48 : 0
                // The list keeps its position when the row appears above the
                // first suggestion; without this it would sit scrolled out of view.
                onHeightChanged: if (height > 0) list.positionViewAtBeginning()
                color: panel.model && panel.model.highlightedIndex === -1
                       ? (panel.colors ? panel.colors.primaryContainer : Material.accentColor) : "transparent"
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 16
                    Label {
                        text: panel.model ? panel.model.guessName : ""
                        font.pixelSize: 16
                        color: panel.colors ? panel.colors.primary : Material.accentColor
                    }
                    Label {
                        text: panel.model ? panel.model.guessSection : ""
                        font.pixelSize: 12
                        opacity: 0.7
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: panel.model.addGuess()
                }
            }
            delegate: Rectangle {
                id: row
                required property int index
                required property string name
                required property string detail
                required property string reason
                required property bool hideable
                readonly property bool highlighted: panel.model.highlightedIndex === index
                objectName: "add-item-option-" + index
                width: list.width
                height: Math.max(44, texts.implicitHeight + 8)
                color: highlighted ? (panel.colors ? panel.colors.primaryContainer : Material.accentColor)
                                   : index % 2 === 0 ? "transparent"
                                                     : (panel.colors ? panel.colors.surfaceVariant : "#10000000")
                Column {
                    id: texts
                    anchors.verticalCenter: parent.verticalCenter
                    x: 16
                    width: parent.width - 32
                    Label {
                        width: parent.width
                        elide: Text.ElideRight
                        text: row.name
                        font.pixelSize: 16
                        color: row.highlighted && panel.colors ? panel.colors.primary : Material.foreground
                    }
                    Label {
                        width: parent.width
                        visible: row.detail.length > 0
                        elide: Text.ElideRight
                        text: row.detail
                        font.pixelSize: 12
                        opacity: 0.7
                    }
                    Label {
                        objectName: "add-item-reason-" + row.index
                        width: parent.width
                        visible: row.reason.length > 0
                        elide: Text.ElideRight
                        text: row.reason
                        font.pixelSize: 12
                        font.italic: true
                        color: panel.colors ? panel.colors.primary : Material.accentColor
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onPressed: (mouse) => {
                        if (mouse.button === Qt.RightButton && row.hideable) {
                            rowMenu.name = row.name
                            rowMenu.popup(row, mouse.x, mouse.y)
                        }
                    }
                    // After the frame: a row appearing under the pointer does not
                    // change the panel while it is being drawn.
                    onEntered: Qt.callLater(panel.model.hoverRow, row.index)
                    onExited: Qt.callLater(panel.model.leaveRow, row.index)
                    onClicked: (mouse) => { if (mouse.button === Qt.LeftButton) panel.model.addRow(row.index) }
                }
            }
        }
    }

    Menu {
        id: rowMenu
        objectName: "add-item-row-menu"
        property string name
        margins: 8
        // Its own surface: wide enough for its entry, with a thin outline in
        // place of the style's shadow (which a software-drawn scene lacks).
        background: Rectangle {
            implicitWidth: 240
            implicitHeight: 48
            radius: 4
            color: panel.colors ? panel.colors.surface : "white"
            border.color: panel.colors ? panel.colors.outlineVariant : "#C0C0C0"
        }
        onClosed: panel.menuClosed()
        MenuItem {
            objectName: "add-item-hide"
            text: "Hide from suggestions"
            onTriggered: panel.hideRequested(rowMenu.name)
        }
    }
}
