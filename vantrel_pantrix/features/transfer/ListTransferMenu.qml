import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import Vantrel.Pantrix

// The list screen's entries of the main menu for printing, exporting and
// importing, appended after the menu's own entries, and their file dialogs.
Item {
    id: root

    property Menu menu
    property ListScreenState screen
    property string listName
    readonly property ListTransfer transfer: ListTransfer { screen: root.screen; listName: root.listName }

    visible: false

    function saveAs(format, title, filters) {
        fileDialog.format = format
        fileDialog.title = title
        fileDialog.fileMode = FileDialog.SaveFile
        fileDialog.nameFilters = filters
        fileDialog.selectedFile = fileDialog.currentFolder + "/" + transfer.suggestedFileName(format)
        fileDialog.open()
    }

    Component.onCompleted: {
        if (!menu)
            return
        for (const entry of [divider, printEntry, textEntry, markdownEntry, csvEntry, jsonEntry, importEntry])
            menu.addItem(entry)
        // Wide enough for the longest entry.
        menu.width = Math.max(menu.width, 248)
    }

    MenuSeparator { id: divider }
    MenuItem {
        id: printEntry
        objectName: "menu-print"
        height: 48
        text: "Print…"
        onTriggered: root.transfer.print(root.Window.window)
    }
    MenuItem {
        id: textEntry
        objectName: "menu-export-text"
        height: 48
        text: "Export as text…"
        onTriggered: root.saveAs("text", "Export as text", ["Text files (*.txt)"])
    }
    MenuItem {
        id: markdownEntry
        objectName: "menu-export-markdown"
        height: 48
        text: "Export as Markdown…"
        onTriggered: root.saveAs("markdown", "Export as Markdown", ["Markdown files (*.md)"])
    }
    MenuItem {
        id: csvEntry
        objectName: "menu-export-csv"
        height: 48
        text: "Export as CSV…"
        onTriggered: root.saveAs("csv", "Export as CSV", ["CSV files (*.csv)"])
    }
    MenuItem {
        id: jsonEntry
        objectName: "menu-export-all"
        height: 48
        text: "Export all lists…"
        onTriggered: root.saveAs("json", "Export all lists", ["JSON files (*.json)"])
    }
    MenuItem {
        id: importEntry
        objectName: "menu-import"
        height: 48
        text: "Import lists…"
        enabled: !root.transfer.importing
        onTriggered: {
            fileDialog.format = "import"
            fileDialog.title = "Import lists"
            fileDialog.fileMode = FileDialog.OpenFile
            fileDialog.nameFilters = ["JSON files (*.json)"]
            fileDialog.open()
        }
    }

    FileDialog {
        id: fileDialog
        objectName: "transfer-file-dialog"
        property string format
        currentFolder: root.transfer.defaultFolder
        onAccepted: {
            if (selectedFile.toString().length === 0)
                return
            if (format === "import")
                root.transfer.importAccount(selectedFile)
            else if (format === "json")
                root.transfer.exportAccount(selectedFile)
            else
                root.transfer.exportList(format, selectedFile)
        }
    }
}
