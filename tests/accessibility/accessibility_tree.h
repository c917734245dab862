#pragma once

#include <QAccessible>
#include <QList>
#include <QString>
#include <QStringList>

class QWindow;

/// One element of a window's accessibility tree, as a screen reader gets it.
struct AccessibleNode {
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString description;
    QAccessible::State state;
    /// The object's name (the item's key), or the class when it has none.
    QString key;
    /// The keys of the elements above it, outermost first.
    QString path;
};

/// Whether the toolkit's accessibility is on, as it is when a screen reader
/// listens (the controls build their accessible elements only then).
bool accessibilityActive();

/// The shown elements of the window's accessibility tree, in tree order.
QList<AccessibleNode> accessibleTree(QWindow* window);

/// Whether a person can act on an element of that role (a button, a field,
/// a check box, a menu entry, a list row…): it needs a name.
bool isInteractive(QAccessible::Role role);

/// The interactive elements without an accessible name, one line each
/// ("PushButton list-menu in lists-screen > …"); empty when all are named.
QStringList unnamedControls(const QList<AccessibleNode>& tree);

/// The first element with that key, or null.
const AccessibleNode* findNode(const QList<AccessibleNode>& tree, const QString& key);
