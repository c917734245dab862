import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Material

// The title line of every app bar: the logo, then the brand or the given text.
RowLayout {
    id: title

    property string text
    property bool fullTitle: false

    spacing: 8
    clip: true

    Image {
        objectName: "app-logo"
        source: Qt.resolvedUrl("../assets/images/logo.png")
        Layout.preferredWidth: 28
        Layout.preferredHeight: 28
        sourceSize.width: 56
        sourceSize.height: 56
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
    Row {
        Layout.fillWidth: true
        clip: true
        Label {
            id: brand
            objectName: "app-title-brand"
            text: title.fullTitle ? title.text : "Vantrel"
            font.bold: true
            font.pixelSize: 20
            elide: Text.ElideRight
            width: Math.min(implicitWidth, parent.width)
        }
        Label {
            id: subtitle
            objectName: "app-title-subtitle"
            visible: !title.fullTitle && title.text.length > 0
            text: " · " + title.text
            font.pixelSize: 20
            elide: Text.ElideRight
            width: Math.max(0, parent.width - brand.width)
        }
    }
}
