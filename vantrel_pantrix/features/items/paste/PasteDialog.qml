import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// The confirmation of a pasted or dropped list: every line as it would be
// added, ticked or left out. Up and Down move between the lines, Space ticks,
// Tab reaches the buttons, Enter adds and Escape cancels.
Dialog {
    id: dialog
    objectName: "paste-dialog"

    /// The lines on offer (the screen holds them).
    required property PasteConfirmation paste
    property AppThemeColors colors

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    Overlay.modal: ModalScrim {}
    background: DialogSurface {}
    title: "Add pasted items"
    width: Math.min(560, parent ? parent.width - 32 : 560)
    height: Math.min(implicitHeight, parent ? parent.height - 48 : implicitHeight)
    closePolicy: Popup.CloseOnEscape
    visible: paste.active
    onOpened: {
        rows.currentIndex = 0
        rows.positionViewAtBeginning()
        rows.forceActiveFocus()
    }
    onClosed: paste.cancel()

    function confirm() {
        if (paste.canConfirm)
            paste.confirm()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        Label {
            objectName: "paste-summary"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            font.pixelSize: 12
            opacity: 0.75
            text: dialog.paste.summary
        }

        ListView {
            id: rows
            objectName: "paste-rows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            clip: true
            focus: true
            activeFocusOnTab: true
            highlightMoveDuration: 0
            boundsBehavior: Flickable.StopAtBounds
            model: dialog.paste
            ScrollBar.vertical: ScrollBar {}
            Keys.onSpacePressed: (event) => {
                if (!event.isAutoRepeat)
                    dialog.paste.toggle(currentIndex)
            }
            Keys.onUpPressed: decrementCurrentIndex()
            Keys.onDownPressed: incrementCurrentIndex()
            Keys.onReturnPressed: dialog.confirm()
            Keys.onEnterPressed: dialog.confirm()

            delegate: Rectangle {
                id: row
                required property int index
                required property string name
                required property string place
                required property string reason
                required property bool included
                required property bool canInclude
                readonly property bool current: rows.activeFocus && ListView.isCurrentItem
                objectName: "paste-row-" + index
                width: ListView.view.width
                implicitHeight: Math.max(52, texts.implicitHeight + 12)
                color: current ? (dialog.colors ? dialog.colors.primaryContainer : Material.accentColor)
                               : "transparent"
                radius: 4

                TapHandler {
                    onTapped: {
                        rows.currentIndex = row.index
                        dialog.paste.toggle(row.index)
                    }
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 4
                    anchors.rightMargin: 8
                    spacing: 8
                    CheckBox {
                        objectName: "paste-check-" + row.index
                        checked: row.included
                        enabled: row.canInclude
                        // The model ticks it: a click must not break the binding.
                        checkable: false
                        focusPolicy: Qt.NoFocus
                        onClicked: {
                            rows.currentIndex = row.index
                            dialog.paste.toggle(row.index)
                        }
                    }
                    ColumnLayout {
                        id: texts
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            objectName: "paste-name-" + row.index
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                            font.pixelSize: 16
                            text: row.name
                            opacity: row.included ? 1 : 0.6
                        }
                        Label {
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                            font.pixelSize: 12
                            opacity: 0.7
                            text: row.reason.length > 0 ? row.place + "  \u2014  " + row.reason : row.place
                        }
                    }
                }
            }
        }

        Label {
            objectName: "paste-limit"
            Layout.fillWidth: true
            visible: text.length > 0
            wrapMode: Text.WordWrap
            color: dialog.colors ? dialog.colors.error : Material.color(Material.Red)
            text: dialog.paste.limitText
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "paste-cancel"
            text: "Cancel"
            flat: true
            onClicked: dialog.paste.cancel()
            Keys.onReturnPressed: dialog.paste.cancel()
        }
        Button {
            objectName: "paste-confirm"
            text: dialog.paste.confirmLabel
            flat: true
            enabled: dialog.paste.canConfirm
            onClicked: dialog.confirm()
            Keys.onReturnPressed: dialog.confirm()
            Keys.onEnterPressed: dialog.confirm()
        }
    }
}
