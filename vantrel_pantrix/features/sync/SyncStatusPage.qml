import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantrel.Pantrix

// The sync status panel: online state and last sync, the edits waiting to be
// sent, the edits the service refused, and the items hidden from the empty
// add field's offer. Everything it shows comes from SyncPanelState.
Page {
    id: page
    objectName: "sync-status"

    property VantrelPantrixApp app
    readonly property AppThemeColors colors: app ? app.theme : null
    readonly property real columnWidth: Math.min(720, width - 32)

    SyncPanelState {
        id: panel
        objectName: "sync-panel-state"
        app: page.app
    }

    background: Rectangle { color: page.colors ? page.colors.surface : Material.background }
    header: ToolBar {
        Material.background: page.colors ? page.colors.surface : undefined
        Material.foreground: page.colors ? page.colors.onSurface : undefined
        Material.elevation: 0
        RowLayout {
            anchors.fill: parent
            anchors.rightMargin: 16
            ToolButton {
                objectName: "sync-back"
                text: "\u2190"
                font.pixelSize: 20
                ToolTip.visible: hovered
                ToolTip.text: "Back"
                onClicked: page.app.canPop() ? page.app.pop() : page.app.go("/")
            }
            AppTitle {
                Layout.fillWidth: true
                text: "Sync status"
            }
        }
    }

    // A heading of one part of the panel.
    component Heading: Label {
        Layout.fillWidth: true
        Layout.topMargin: 20
        font.pixelSize: 14
        font.bold: true
        color: page.colors ? page.colors.primary : Material.accentColor
    }

    // A quiet line of text that wraps.
    component Note: Label {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        font.pixelSize: 14
        opacity: 0.75
    }

    Flickable {
        id: flick
        objectName: "sync-scroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: (flick.width - width) / 2
            y: 8
            width: page.columnWidth
            spacing: 6

            // Online state, last sync and "Sync now".
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: statusRow.implicitHeight + 24
                radius: 12
                color: page.colors ? page.colors.surfaceVariant : "#EEEEEE"
                RowLayout {
                    id: statusRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12
                    Rectangle {
                        objectName: "sync-online-dot"
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 6
                        width: 12
                        height: 12
                        radius: 6
                        color: panel.guest ? (page.colors ? page.colors.outline : "gray")
                                           : panel.online ? "#2E7D32" : (page.colors ? page.colors.error : "red")
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            objectName: "sync-state"
                            Layout.fillWidth: true
                            text: panel.statusText
                            font.pixelSize: 18
                            color: page.colors ? page.colors.onSurfaceVariant : Material.foreground
                        }
                        Label {
                            objectName: "sync-last"
                            Layout.fillWidth: true
                            visible: text.length > 0
                            wrapMode: Text.WordWrap
                            text: panel.lastSyncText
                            color: page.colors ? page.colors.onSurfaceVariant : Material.foreground
                        }
                        Label {
                            objectName: "sync-pending"
                            Layout.fillWidth: true
                            visible: text.length > 0
                            wrapMode: Text.WordWrap
                            text: panel.pendingText
                            color: page.colors ? page.colors.onSurfaceVariant : Material.foreground
                        }
                    }
                    BusyIndicator {
                        Layout.preferredWidth: 32
                        Layout.preferredHeight: 32
                        visible: panel.syncing
                        running: visible
                    }
                    FilledButton {
                        objectName: "sync-now"
                        visible: !panel.guest
                        enabled: panel.ready && !panel.syncing
                        text: "Sync now"
                        textColor: page.colors ? page.colors.onPrimary : "white"
                        onClicked: panel.syncNow()
                    }
                }
            }

            Note {
                objectName: "sync-guest"
                Layout.topMargin: 12
                visible: panel.guest
                opacity: 1
                text: panel.guestText
            }

            Heading {
                visible: !panel.guest
                text: "Waiting to be sent"
            }
            Note {
                objectName: "sync-queue-empty"
                visible: !panel.guest && queueRepeater.count === 0
                text: "Nothing is waiting: every edit has reached the service."
            }
            Repeater {
                id: queueRepeater
                model: panel.guest ? null : panel.queued
                delegate: ColumnLayout {
                    id: queuedRow
                    required property int index
                    required property string text
                    required property string listName
                    required property bool firstOfList
                    Layout.fillWidth: true
                    spacing: 0
                    Label {
                        objectName: "sync-queue-list-" + queuedRow.index
                        Layout.fillWidth: true
                        Layout.topMargin: queuedRow.index > 0 ? 10 : 4
                        visible: queuedRow.firstOfList
                        text: queuedRow.listName
                        font.pixelSize: 13
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    Label {
                        objectName: "sync-queue-" + queuedRow.index
                        Layout.fillWidth: true
                        Layout.leftMargin: 12
                        topPadding: 3
                        bottomPadding: 3
                        wrapMode: Text.WordWrap
                        text: "\u2022  " + queuedRow.text
                        font.pixelSize: 15
                    }
                }
            }

            Heading {
                visible: !panel.guest
                text: "Refused by the service"
            }
            Note {
                objectName: "sync-refused-empty"
                visible: !panel.guest && panel.refusedText.length > 0
                text: panel.refusedText
            }
            Repeater {
                model: panel.guest ? null : panel.refused
                delegate: ColumnLayout {
                    id: refusedRow
                    required property int index
                    required property string edit
                    required property string reason
                    required property string action
                    required property string when
                    required property string heading
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        visible: refusedRow.heading.length > 0
                        text: refusedRow.heading
                        font.pixelSize: 13
                        font.bold: true
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredHeight: refusedTexts.implicitHeight + 16
                        radius: 8
                        color: "transparent"
                        border.color: page.colors ? page.colors.outlineVariant : "#C0C0C0"
                        ColumnLayout {
                            id: refusedTexts
                            x: 12
                            y: 8
                            width: parent.width - 24
                            spacing: 2
                            Label {
                                objectName: "sync-refused-" + refusedRow.index
                                Layout.fillWidth: true
                                wrapMode: Text.WordWrap
                                text: refusedRow.edit
                                font.pixelSize: 15
                            }
                            Label {
                                objectName: "sync-refused-reason-" + refusedRow.index
                                Layout.fillWidth: true
                                wrapMode: Text.WordWrap
                                text: refusedRow.reason
                                font.pixelSize: 13
                                color: page.colors ? page.colors.error : "red"
                            }
                            Label {
                                objectName: "sync-refused-action-" + refusedRow.index
                                Layout.fillWidth: true
                                wrapMode: Text.WordWrap
                                text: refusedRow.action + " \u00B7 " + refusedRow.when
                                font.pixelSize: 13
                                opacity: 0.75
                            }
                        }
                    }
                }
            }

            Heading { text: "Hidden from suggestions" }
            Note {
                objectName: "sync-hidden-empty"
                visible: panel.hiddenNames.length === 0
                text: "No items are hidden. Right-click an item offered for an empty add field to hide it."
            }
            Repeater {
                model: panel.hiddenNames
                delegate: RowLayout {
                    id: hiddenRow
                    required property int index
                    required property string modelData
                    Layout.fillWidth: true
                    Label {
                        objectName: "sync-hidden-" + hiddenRow.index
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        text: hiddenRow.modelData
                        font.pixelSize: 15
                    }
                    Button {
                        objectName: "sync-unhide-" + hiddenRow.index
                        flat: true
                        text: "Show again"
                        onClicked: panel.unhide(hiddenRow.modelData)
                    }
                }
            }
        }
    }
}
