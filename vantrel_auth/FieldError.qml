import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Material
import Vantrel.Pantrix

// The validation message under a form field; takes no room when empty.
Label {
    property VantrelPantrixApp app
    Layout.fillWidth: true
    visible: text.length > 0
    color: app ? app.theme.error : "red"
    font.pixelSize: 12
    wrapMode: Text.WordWrap
}
