import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// The screen of one list: bar, banners, the pinned add field, the store groups
// with their section blocks, the Recently Checked Off group and "New store".
Page {
    id: page
    objectName: "list-screen"
    Accessible.name: listName

    property VantrelPantrixApp app
    property string listId
    property string listName
    property AppThemeColors colors: app ? app.theme : null
    readonly property color bannerColor: colors ? colors.surfaceVariant : Material.background
    property ListScreenState screen: ListScreenState {
        app: page.app
        listId: page.listId
    }

    background: Rectangle { color: page.colors ? page.colors.surface : Material.background }

    // The cards that follow the pointer while an item or a header is dragged
    // take the theme's colours: the banner colour, with the text colour on it.
    readonly property color dragCardTextColor: colors ? colors.onSurface : Material.foreground
    Binding { target: page.screen.itemDrag; property: "cardColor"; value: page.bannerColor }
    Binding { target: page.screen.itemDrag; property: "cardTextColor"; value: page.dragCardTextColor }
    Binding { target: page.screen.reorderDrag; property: "cardColor"; value: page.bannerColor }
    Binding { target: page.screen.reorderDrag; property: "cardTextColor"; value: page.dragCardTextColor }

    Component.onCompleted: Qt.callLater(() => screen.start())

    /// Finds the next item (or the one before) whose name holds `text` after
    /// the item `fromItemId`, and scrolls the list to show its row, made then.
    /// Gives the item's id, or "" when no item matches.
    function findItem(text, fromItemId, backwards) {
        const place = screen.model.findItem(text, fromItemId, backwards)
        if (place.itemId === undefined)
            return ""
        let top
        if (place.group < 0) {
            top = checkedGroup.y + checkedGroup.rowTop(place.row)
        } else {
            const slot = storeGroups.itemAt(place.group)
            top = slot.y + slot.rowTop(place.block, place.row)
        }
        bringIntoView(top, top + screen.model.rowHeight)
        return place.itemId
    }

    /// Scrolls the list the least that shows its part from `top` to `bottom`.
    function bringIntoView(top, bottom) {
        if (top < body.contentY)
            body.contentY = Math.max(0, top - 8)
        else if (bottom > body.contentY + body.height)
            body.contentY = Math.min(bottom - body.height + 8, body.contentHeight - body.height)
    }

    // The keyboard focus gone to a part of the list out of view (by Tab, say):
    // the list scrolls to show it, which makes the rows around it. A part
    // still partly in view (one clicked, say) stays where it is. The focus
    // also falls back to what held a part let go while the list scrolls:
    // only parts that take the focus by keys are followed, and only once the
    // change is through.
    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() { Qt.callLater(page.showFocus) }
    }
    function showFocus() {
        const focused = page.Window.activeFocusItem
        if (!focused || !focused.activeFocusOnTab)
            return
        let it = focused
        while (it && it !== body.contentItem)
            it = it.parent
        if (!it)
            return
        const top = focused.mapToItem(body.contentItem, 0, 0).y
        const bottom = top + focused.height
        if (bottom <= body.contentY || top >= body.contentY + body.height)
            bringIntoView(top, bottom)
    }

    // A back navigation while the add field has the focus takes the focus
    // from it (after the frame) instead of leaving the screen.
    function closeAddField() { addArea.field.focus = false }
    Connections {
        target: page.screen
        function onCloseAddFieldRequested() { Qt.callLater(page.closeAddField) }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The bar scrolls away with the content and comes back on scrolling up.
        // While the suggestion panel shows, the bar and the guest and offline
        // banners stay: hiding them would either leave an empty band above the
        // add field or move the field (and its panel) under the pointer that
        // clicked it.
        Item {
            id: barArea
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(0, bar.height - body.barOffset)
            clip: true
            ToolBar {
                id: bar
                objectName: "list-bar"
                width: parent.width
                y: -body.barOffset
                Material.background: page.colors ? page.colors.surface : undefined
                Material.foreground: page.colors ? page.colors.onSurface : undefined
                Material.elevation: 0
                RowLayout {
                    anchors.fill: parent
                    anchors.rightMargin: 8
                    BackToListsButton {
                        app: page.app
                        enabled: page.app !== null
                    }
                    AppTitle {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        text: page.listName
                    }
                    SyncStatusButton { app: page.app }
                    MainMenuButton {
                        id: menuButton
                        visible: page.screen.menu !== null
                        menu: page.screen.menu
                    }
                }
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: guestBanner.implicitHeight
            visible: page.screen.guest
            GuestBanner {
                id: guestBanner
                width: parent.width
                containerColor: page.colors ? page.colors.secondaryContainer : "#E8F0E4"
                textColor: page.colors ? page.colors.onSecondaryContainer : "#1A1C19"
                Material.foreground: textColor
                onSignIn: if (page.app) page.app.push("/login")
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: offlineBanner.implicitHeight
            visible: page.screen.offline
            OfflineBanner {
                id: offlineBanner
                width: parent.width
                containerColor: page.colors ? page.colors.secondaryContainer : "#D0E8D0"
                textColor: page.colors ? page.colors.onSecondaryContainer : "#0C1F0E"
                pending: page.screen.pendingCount
            }
        }
        Rectangle {
            objectName: "list-error"
            Layout.fillWidth: true
            visible: page.screen.notice.length > 0
            implicitHeight: noticeRow.implicitHeight + 8
            color: page.colors ? page.colors.errorContainer : "#F9DEDC"
            RowLayout {
                id: noticeRow
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 8
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: page.screen.notice
                    color: page.colors ? page.colors.onErrorContainer : "#410E0B"
                }
                Button {
                    flat: true
                    text: "Dismiss"
                    onClicked: page.screen.dismissNotice()
                }
            }
        }
        AddField {
            id: addArea
            Layout.fillWidth: true
            visible: page.screen.ready
            model: page.screen.addField
            paste: page.paste
            holdFocus: suggestionsPanel.menuOpen
            onRowMenuRequested: (index) => suggestionsPanel.openRowMenu(index)
        }

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            Layout.fillHeight: true
            visible: !page.screen.ready || page.screen.model.state === ListScreenModel.Loading
            running: visible
        }

        Flickable {
            id: body
            objectName: "list-body"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: page.screen.ready && page.screen.model.state !== ListScreenModel.Loading
            clip: true
            contentWidth: width
            contentHeight: content.implicitHeight
            boundsBehavior: Flickable.DragOverBounds
            // Also a list that fits (the new-store area fills what is left) can be pulled down.
            flickableDirection: Flickable.VerticalFlick
            ScrollBar.vertical: ScrollBar {}

            property real barOffset: 0
            property real lastY: 0
            onContentYChanged: {
                const delta = contentY - lastY
                lastY = contentY
                if (contentY <= 0)
                    barOffset = 0
                else
                    barOffset = Math.max(0, Math.min(bar.height, barOffset + delta))
            }
            onDragEnded: if (contentY < -80) page.screen.refresh()

            Connections {
                target: page.screen
                function onAutoScrollRequested(position) {
                    const local = body.mapFromItem(null, position.x, position.y)
                    body.contentY = page.screen.autoScrollTarget(local.y, body.height, body.contentY,
                                                                 body.contentHeight - body.height)
                }
            }


            Column {
                id: content
                width: body.width
                spacing: 0

                Label {
                    objectName: "list-empty"
                    visible: page.screen.model.state === ListScreenModel.Empty
                    width: parent.width
                    topPadding: 120
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: "Your list is empty. Add something above."
                }

                Repeater {
                    id: storeGroups
                    model: page.screen.model.storeGroups
                    delegate: StoreGroupView {
                        width: content.width
                        storeId: model.storeId
                        name: model.name
                        unknownStore: model.unknownStore
                        isFirst: model.isFirst
                        collapsed: model.collapsed
                        itemCount: model.itemCount
                        blocks: model.blocks
                        items: model.items
                        screen: page.screen
                        colors: page.colors
                        listId: page.listId
                        viewTop: body.contentY - y
                        viewHeight: body.height
                        onEditRequested: (itemId) => editDialog.get().openFor(itemId)
                        onMoveRequested: (itemId) => moveDialog.get().openFor(itemId)
                        onDeleteStoreRequested: (storeId, name) => confirmDelete.get().openFor(storeId, name)
                    }
                }

                CheckedGroupView {
                    id: checkedGroup
                    width: parent.width
                    screen: page.screen
                    colors: page.colors
                    bannerColor: page.bannerColor
                    viewTop: body.contentY - y
                    viewHeight: body.height
                    onEditRequested: (id) => editDialog.get().openFor(id)
                    onMoveRequested: (id) => moveDialog.get().openFor(id)
                }

                Item { width: 1; height: page.screen.model.state === ListScreenModel.Grouped ? 24 : 0 }

                // The new-store area fills what height is left. While a notice
                // covers the bottom, its button moves up above the notice. As the
                // bar scrolls away the view grows by as much, and so does the area:
                // the end of the list stays within reach (else the view would pull
                // the list back, and the bar with it, short of the end).
                Item {
                    id: newStoreArea
                    readonly property real noticeHeight: page.screen.notices ? page.screen.notices.coveredHeight : 0
                    width: parent.width
                    height: Math.max(72 + noticeHeight + body.barOffset, body.height - y)
                    KeyboardPrimerField {
                        id: primer
                        anchors.left: parent.left
                        anchors.bottom: parent.bottom
                    }
                    RoundButton {
                        objectName: "new-store-button"
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.margins: 16
                        anchors.bottomMargin: 16 + newStoreArea.noticeHeight
                        radius: 20
                        text: "+  New store"
                        onClicked: {
                            if (!page.screen.canCreateStore())
                                return
                            primer.forceActiveFocus()
                            newStoreDialog.get().open()
                        }
                    }
                }
            }
        }
    }

    // Refresh by keys and by the wheel pulling past the top, over the rows.
    DesktopRefresh {
        objectName: "list-wheel-pull"
        list: body
        keysEnabled: page.visible && page.screen.ready
        busy: page.screen.refreshing
        onRefresh: page.screen.refresh()
    }

    // Pull-to-refresh: progress shows at the top of the list until the sync ends.
    BusyIndicator {
        objectName: "list-refreshing"
        parent: body
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 8
        z: 1
        visible: page.screen.refreshing
        running: visible
    }

    SuggestionsPanel {
        id: suggestionsPanel
        onHideRequested: (name) => page.screen.hideSuggestion(name)
        onMenuClosed: addArea.field.forceActiveFocus()
        x: addArea.x + addArea.field.x
        y: addArea.y + addArea.height
        width: addArea.field.width
        model: page.screen.addField
        colors: page.colors
        maximumHeight: page.height - (addArea.y + addArea.height)
    }

    // A row never shown: it tells the screen the height of an item row before
    // any is made, so every part of the list is placed right from the start.
    ItemRow {
        visible: false
        screen: page.screen
        colors: page.colors
        onHeightChanged: page.screen.model.rowHeight = height
        Component.onCompleted: page.screen.model.rowHeight = height
    }

    // The dialogs are made the first time they are asked for.
    MadeOnFirstUse {
        id: newStoreDialog
        owner: page
        component: Component {
            NameDialog {
                background: DialogSurface {}
                title: "New store"
                actionLabel: "Create"
                initialText: ""
                hint: "Store Name"
                fieldKey: "new-store-name"
                actionKey: "new-store-create"
                maximumLength: 100
                capitalization: "words"
                onFinished: (name) => { if (name !== null) page.screen.createStore(name) }
            }
        }
    }

    MadeOnFirstUse {
        id: confirmDelete
        owner: page
        component: Component {
            StoreDeleteDialog {
                screen: page.screen
                colors: page.colors
            }
        }
    }

    MadeOnFirstUse {
        id: editDialog
        owner: page
        component: Component { EditItemDialog { screen: page.screen } }
    }
    MadeOnFirstUse {
        id: moveDialog
        owner: page
        component: Component { MoveItemDialog { screen: page.screen } }
    }

    ListTransferMenu {
        menu: menuButton.popup
        screen: page.screen
        listName: page.listName
    }

    // A paste or a drop of several lines: its confirmation dialog is made
    // when the first one comes.
    readonly property PasteConfirmation paste: PasteConfirmation { screen: page.screen }
    PasteDropArea {
        anchors.fill: parent
        paste: page.paste
    }
    MadeOnFirstUse {
        id: pasteDialog
        owner: page
        component: Component {
            PasteDialog {
                paste: page.paste
                colors: page.colors
            }
        }
    }
    Connections {
        target: page.paste
        function onStateChanged() {
            if (page.paste.active)
                pasteDialog.get()
        }
    }

    SnackBarView {
        host: page.screen.notices
        colors: page.colors
    }
}
