import QtQuick
import QtQuick.Controls
import Vantrel.Pantrix

// A text field that, with `capitaliseWords`, types the first letter of each
// word in upper case, as a keyboard set to capitalise words would: only what
// is typed changes, never text set by the screen.
TextField {
    id: field

    property bool capitaliseWords: false

    // The text before the latest change, and after it.
    property string textBefore
    property string textNow
    onTextChanged: {
        textBefore = textNow
        textNow = text
    }
    onTextEdited: {
        if (!capitaliseWords)
            return
        const fixed = TypedCapitals.words(textBefore, text)
        if (fixed === text)
            return
        const cursor = cursorPosition
        text = fixed
        cursorPosition = cursor
    }
    inputMethodHints: capitaliseWords ? Qt.ImhPreferUppercase : Qt.ImhNone
}
