import QtQuick
import QtQuick.Shapes

// An icon drawn from an outline on a 24-point grid, in one colour, at any
// size: the app has no icon font, and these follow the theme's colours.
Item {
    id: icon

    /// The outline, as SVG path data on the 24 by 24 grid.
    property string path
    property color color: "black"
    property real size: 24

    implicitWidth: size
    implicitHeight: size

    Shape {
        width: 24
        height: 24
        scale: icon.size / 24
        transformOrigin: Item.TopLeft
        // Smooth edges also where the scene is drawn with the graphics card.
        layer.enabled: true
        layer.samples: 8
        layer.smooth: true
        antialiasing: true
        ShapePath {
            fillColor: icon.color
            strokeColor: "transparent"
            fillRule: ShapePath.WindingFill
            PathSvg { path: icon.path }
        }
    }
}
