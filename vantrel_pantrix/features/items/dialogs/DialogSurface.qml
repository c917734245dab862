import QtQuick
import QtQuick.Controls.Material

// The surface of the list screen's dialogs: a plain rounded rectangle. The
// style's own surface draws its shadow through a shader effect, and where the
// scene is drawn in software that effect, and the surface with it, is missing.
Rectangle {
    radius: 4
    color: Material.dialogColor
}
