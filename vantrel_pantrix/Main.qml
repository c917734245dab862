import QtQuick
import QtQuick.Controls.Material
import Vantrel.Pantrix

// The root view: the theme, and one page per location on the router's stack
// (only the top one is shown; the ones below keep their state).
Item {
    id: root

    required property VantrelPantrixApp app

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

    Repeater {
        model: root.app.pages
        delegate: Loader {
            required property url url
            required property var properties
            required property bool isTop
            anchors.fill: parent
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
}
