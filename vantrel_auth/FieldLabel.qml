import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Material
import Vantrel.Pantrix

// The label of a form field, above it: it stays when the field has text.
Label {
    property VantrelPantrixApp app
    Layout.fillWidth: true
    Layout.bottomMargin: -4
    font.pixelSize: 12
    color: app ? app.theme.onSurfaceVariant : Material.hintTextColor
    elide: Text.ElideRight
}
