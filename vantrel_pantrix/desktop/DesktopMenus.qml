import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// The desktop menus and their shortcuts: the system's menu bar on macOS, a
// menu bar at the top of the window elsewhere. Each command acts on the page
// shown; one that the page cannot do is greyed out.
Item {
    id: menus

    required property VantrelPantrixApp app
    /// The root view's pages (a Repeater of Loaders; the top one is shown).
    required property Repeater pages
    /// The height the window's own menu bar takes at the top (0 without one).
    readonly property real barHeight: windowBar.visible ? windowBar.height : 0

    width: parent ? parent.width : 0
    height: barHeight
    z: 2

    DesktopCommands { id: commands }

    readonly property bool shown: commands.menusShown
    // Follows the pages and the keyboard focus, so that the greying is current.
    readonly property Item page: {
        const count = pages.count
        for (let i = 0; i < count; ++i) {
            const loader = pages.itemAt(i)
            if (loader && loader.isTop)
                return loader.item
        }
        return null
    }
    readonly property Item focusItem: Window.window ? Window.window.activeFocusItem : null

    function mainMenu() {
        const button = commands.visibleItem(page, "list-menu")
        return button ? button.menu : null
    }
    function refreshArea() {
        return commands.visibleItem(page, "lists-wheel-pull") || commands.visibleItem(page, "list-wheel-pull")
    }
    function onListsScreen() { return page !== null && page.objectName === "lists-screen" }
    function listScreen() { return commands.visibleItem(page, "list-screen") }
    function focusedListId() { return commands.idAround(focusItem, "list-tile-") }
    // The item row (ItemRow) around the keyboard focus, on the list screen.
    function focusedItemRow() {
        if (commands.idAround(focusItem, "item-").length === 0)
            return null
        for (let it = focusItem; it; it = it.parent)
            if (typeof it.choose === "function" && it.itemId !== undefined)
                return it
        return null
    }
    function editable() { return focusItem !== null && typeof focusItem.selectAll === "function" }

    /// Whether the command can run on the page shown.
    function available(id) {
        void page; void focusItem // re-evaluated when either changes
        switch (id) {
        case "about":
        case "settings": return mainMenu() !== null
        case "new-list": return onListsScreen() || listScreen() !== null
        case "new-item": return commands.visibleItem(page, "add-item-field") !== null
        case "find": return listScreen() !== null
        case "rename":
        case "delete": return (onListsScreen() && focusedListId().length > 0) || focusedItemRow() !== null
        case "refresh": return refreshArea() !== null
        case "undo": return editable() && focusItem.canUndo === true
        case "redo": return editable() && focusItem.canRedo === true
        case "cut":
        case "copy": return editable() && focusItem.selectedText.length > 0
        case "paste": return editable() && focusItem.canPaste === true
        case "select-all": return editable()
        default: return true
        }
    }

    function run(id) {
        if (!available(id))
            return
        const window = menus.Window.window
        switch (id) {
        case "about": mainMenu().choose("about"); break
        case "settings": mainMenu().choose("settings"); break
        case "new-list":
            if (onListsScreen()) {
                page.newList()
            } else {
                app.go("/")
                Qt.callLater(() => { if (onListsScreen()) page.newList() })
            }
            break
        case "new-item": commands.visibleItem(page, "add-item-field").forceActiveFocus(); break
        case "find": findBar.get().open(); break
        case "rename":
        case "delete":
            if (onListsScreen())
                page.menuChosen(id === "rename" ? "rename" : "delete", focusedListId())
            else
                focusedItemRow().choose(id === "rename" ? "edit" : "delete")
            break
        case "refresh": refreshArea().refresh(); break
        case "undo": focusItem.undo(); break
        case "redo": focusItem.redo(); break
        case "cut": focusItem.cut(); break
        case "copy": focusItem.copy(); break
        case "paste": focusItem.paste(); break
        case "select-all": focusItem.selectAll(); break
        case "close": if (window) window.close(); break
        case "quit": Qt.quit(); break
        case "minimize": if (window) window.showMinimized(); break
        case "zoom":
            if (window)
                window.visibility === Window.Maximized ? window.showNormal() : window.showMaximized()
            break
        }
    }

    // The commands' keys, on every platform but macOS (where the system's
    // menu bar takes them). Editing keys stay with the text fields.
    Instantiator {
        model: menus.shown && !commands.nativeMenuBar ? commands.commands : []
        delegate: Shortcut {
            required property var modelData
            sequences: modelData.keys
            enabled: modelData.shortcut && menus.available(modelData.id)
            onActivated: menus.run(modelData.id)
        }
    }

    WindowMenuBar {
        id: windowBar
        objectName: "desktop-menu-bar"
        width: menus.width
        visible: menus.shown && !commands.nativeMenuBar
        shell: menus
        commands: commands.commands
        colors: menus.app.theme
    }

    Loader {
        active: menus.shown && commands.nativeMenuBar
        source: "NativeMenuBar.qml"
        onLoaded: {
            item.shell = menus
            item.commands = commands.commands
        }
    }

    // Made the first time it opens.
    MadeOnFirstUse {
        id: findBar
        owner: menus
        component: Component {
            FindBar {
                page: menus.page
                finder: commands
                colors: menus.app.theme
            }
        }
    }
}
