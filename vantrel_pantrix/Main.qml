import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// The root view: the theme, and one page per location on the router's stack
// (only the top one is shown; the ones below keep their state).
Control {
    id: root

    required property VantrelPantrixApp app

    // Every text is shown as written: the style would draw the buttons' texts
    // in capitals. The pages take the font from here; pop-ups take theirs from
    // no item of the page, so each one gets it as it opens in the overlay.
    font.capitalization: Font.MixedCase
    Connections {
        // The overlay is the window's: there is none before the view is shown.
        target: root.Window.window ? root.Overlay.overlay : null
        function onChildrenChanged() {
            // Set even where the pop-up's own font is as written already: its
            // buttons only keep the case when the pop-up asks for it.
            const shown = root.Overlay.overlay.children
            for (let i = 0; i < shown.length; ++i) {
                if (shown[i].font !== undefined)
                    shown[i].font.capitalization = Font.MixedCase
            }
        }
    }

    // 0 light .. 1 dark; a change of theme blends over 200 ms.
    property real darkness: app.dark ? 1 : 0
    Behavior on darkness {
        NumberAnimation { duration: 200; easing.type: Easing.Linear }
    }
    Binding {
        target: root.app.theme
        property: "blend"
        value: root.darkness
    }

    Material.theme: root.app.dark ? Material.Dark : Material.Light
    Material.primary: root.app.theme.primary
    Material.accent: root.app.theme.primary
    Material.background: root.app.theme.surface
    Material.foreground: root.app.theme.onSurface

    // Dialogs and menus are shown in the window's overlay, outside this item:
    // the window carries the same colours so that they follow the theme too.
    Binding { target: root.Window.window; property: "Material.theme"; value: root.Material.theme; when: root.Window.window !== null }
    Binding { target: root.Window.window; property: "Material.primary"; value: root.app.theme.primary; when: root.Window.window !== null }
    Binding { target: root.Window.window; property: "Material.accent"; value: root.app.theme.primary; when: root.Window.window !== null }
    Binding { target: root.Window.window; property: "Material.background"; value: root.app.theme.surface; when: root.Window.window !== null }
    Binding { target: root.Window.window; property: "Material.foreground"; value: root.app.theme.onSurface; when: root.Window.window !== null }

    implicitWidth: 900
    implicitHeight: 700

    Rectangle {
        anchors.fill: parent
        color: root.app.theme.surface
    }

    // The platform's back request by key (Alt+Left, Cmd+[, the Back key); the
    // app itself takes the mouse's back button.
    Shortcut {
        sequences: [StandardKey.Back, "Back"]
        onActivated: root.app.back()
    }

    // The desktop menus (a menu bar at the top of the window where the
    // system has none) and their shortcuts.
    DesktopMenus {
        id: desktopMenus
        app: root.app
        pages: pageLoaders
    }

    Repeater {
        id: pageLoaders
        model: root.app.pages
        delegate: Loader {
            required property url url
            required property var properties
            required property bool isTop
            anchors.fill: parent
            anchors.topMargin: desktopMenus.barHeight
            visible: isTop
            enabled: isTop
            Component.onCompleted: {
                const initial = { app: root.app }
                for (const key in properties)
                    initial[key] = properties[key]
                setSource(url, initial)
            }
        }
    }

    // The app's notices, above every page: one that a screen shows just before
    // the location changes (the logout warning) stays on the next page.
    SnackBarView {
        host: root.app.snackBars
        colors: root.app.theme
    }
}
