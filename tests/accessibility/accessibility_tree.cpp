/*
 * Flattens a window's accessibility tree into a list of plain nodes and answers questions about
 * that list. A recursive walk copies role, texts, state, key and path out of each interface, so
 * the result no longer depends on the live elements. Parents come before their children and
 * siblings keep their order, which the password rule in unnamedControls relies on when it looks at
 * the preceding node.
 */
#include "accessibility_tree.h"

#include <QMetaEnum>
#include <QWindow>

bool accessibilityActive()
{
    return QAccessible::isActive();
}

namespace {

// An accessible element need not have a QObject behind it; such an element gets "?" as its key.
QString keyOf(QAccessibleInterface* iface)
{
    QObject* o = iface->object();
    if (!o)
        return QStringLiteral("?");
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

// Stops at null or invalid interfaces, and at depth 200 so that a very deep or cyclic tree cannot
// recurse without end.
void walk(QAccessibleInterface* iface, const QString& path, QList<AccessibleNode>& out, int depth)
{
    if (!iface || !iface->isValid() || depth > 200)
        return;
    const QAccessible::State state = iface->state();
    // Returning here leaves out the whole subtree, not just the invisible element itself.
    if (state.invisible)
        return;
    AccessibleNode node;
    node.role = iface->role();
    node.name = iface->text(QAccessible::Name).trimmed();
    node.description = iface->text(QAccessible::Description).trimmed();
    node.state = state;
    node.key = keyOf(iface);
    node.path = path;
    out.append(node);
    // The path a child receives ends with this node's key, while node.path holds only the
    // ancestors: below "a" and "b" a child gets "a > b".
    const QString inner = path.isEmpty() ? node.key : path + QStringLiteral(" > ") + node.key;
    for (int i = 0; i < iface->childCount(); ++i)
        walk(iface->child(i), inner, out, depth + 1);
}

// A role value that the enum does not list has no key, and gives an empty text.
QString roleName(QAccessible::Role role)
{
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
}

} // namespace

QList<AccessibleNode> accessibleTree(QWindow* window)
{
    QList<AccessibleNode> out;
    walk(QAccessible::queryAccessibleInterface(window), {}, out, 0);
    return out;
}

// Roles outside this list, such as StaticText, may stay unnamed without being reported. A new kind
// of control must have its role added here to be checked.
bool isInteractive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ListItem:
    case QAccessible::Dialog:
        return true;
    default:
        return false;
    }
}

QStringList unnamedControls(const QList<AccessibleNode>& tree)
{
    QStringList out;
    for (qsizetype i = 0; i < tree.size(); ++i) {
        const auto& n = tree[i];
        // The toolkit withholds the name given to a field that hides what is
        // typed (a password); such a field counts as named by the visible
        // label just before it.
        if (n.role == QAccessible::EditableText && n.state.passwordEdit && i > 0 &&
            tree[i - 1].role == QAccessible::StaticText && !tree[i - 1].name.isEmpty())
            continue;
        if (isInteractive(n.role) && n.name.isEmpty())
            out.append(roleName(n.role) + QLatin1Char(' ') + n.key + QStringLiteral(" in ") + n.path);
    }
    return out;
}

// The pointer refers to an element of the list passed in, so that list must outlive it and stay
// unmodified.
const AccessibleNode* findNode(const QList<AccessibleNode>& tree, const QString& key)
{
    for (const auto& n : tree)
        if (n.key == key)
            return &n;
    return nullptr;
}
