import QtQuick
import Vantrel.Pantrix

// Refresh on a desktop, over a list: the platform's refresh key and Ctrl+R
// (Cmd+R on macOS), and the wheel or trackpad pulling on past the list's top.
// Lies over the list, sees each wheel event first and lets it scroll on.
MouseArea {
    id: area

    /// The list pulled on; this area covers it.
    required property Flickable list
    /// Whether the keys refresh now.
    property bool keysEnabled: true
    /// Whether a refresh runs (a pull then starts none).
    property bool busy: false
    signal refresh()

    parent: list
    anchors.fill: parent
    z: 1
    acceptedButtons: Qt.NoButton

    RefreshGestures {
        id: gestures
    }
    Shortcut {
        sequences: gestures.keys
        enabled: area.keysEnabled
        onActivated: area.refresh()
    }

    onWheel: (wheel) => {
        const phase = wheel.phase !== undefined ? wheel.phase : Qt.NoScrollPhase
        if (gestures.wheel(wheel.pixelDelta, wheel.angleDelta, phase, area.list.atYBeginning, area.busy))
            area.refresh()
        wheel.accepted = false
    }
}
