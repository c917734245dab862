import QtQml

// An object (a dialog, a pop-up) made from `component` the first time it is
// asked for, not with the screen that holds it: a screen opens without the
// dialogs it may never show. Once made, the object stays until its owner goes.
QtObject {
    id: holder

    /// What to make.
    property Component component
    /// The object's parent (its pop-ups find their window through it).
    property QtObject owner
    /// The object, once made; null before.
    property QtObject object: null

    /// The object, made now if it was not yet.
    function get() {
        if (holder.object === null)
            holder.object = holder.component.createObject(holder.owner)
        return holder.object
    }
}
