import QtQuick

// What dims the screen behind a modal dialog: black in both themes. The
// style's own dims a dark screen with white, which reads as a light surface.
Rectangle {
    color: "#52000000"
    Behavior on opacity {
        NumberAnimation { duration: 150 }
    }
}
