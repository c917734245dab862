import QtQuick
import Vantrel.Pantrix

// Takes a text file (or text) dropped on the list and offers its lines for adding.
DropArea {
    id: area
    objectName: "paste-drop-area"

    property PasteConfirmation paste

    keys: ["text/uri-list", "text/plain"]
    onDropped: (drop) => {
        if (area.paste && area.paste.offerDrop(drop.hasUrls ? drop.urls : [], drop.hasText ? drop.text : "")) {
            drop.acceptProposedAction()
        }
    }
}
