/*
 * Serves the rows of the two edit lists to QML and works out which parts of a row changed. In both
 * models data() answers reads from the stored row, roleNames() gives the names delegates bind to,
 * and merge() overwrites a stored row with a fresh one and returns the roles to refresh. A new
 * field needs a place in all three, or the view will not see it or will not hear of its changes.
 */
#include "sync_panel_models.h"

QVariant QueuedEditsModel::data(const QModelIndex& index, int role) const
{
    // Also rejects a row outside rowCount(), so the unchecked vector access below stays in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QueuedEditRow& row = rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case TextRole: return row.text;
    case ListNameRole: return row.listName;
    case FirstOfListRole: return row.firstOfList;
    default: return {};
    }
}

QHash<int, QByteArray> QueuedEditsModel::roleNames() const
{
    return {{TextRole, "text"}, {ListNameRole, "listName"}, {FirstOfListRole, "firstOfList"}};
}

QList<int> QueuedEditsModel::merge(QueuedEditRow& row, const QueuedEditRow& incoming)
{
    QList<int> roles;
    // DisplayRole reads the same field as TextRole, so both are reported.
    if (row.text != incoming.text)
        roles << TextRole << Qt::DisplayRole;
    if (row.listName != incoming.listName)
        roles << ListNameRole;
    // Can change alone: when a list's first edit leaves the queue, the next one becomes the first
    // with its text unchanged.
    if (row.firstOfList != incoming.firstOfList)
        roles << FirstOfListRole;
    row = incoming;
    return roles;
}

QVariant RefusedEditsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RefusedEditRow& row = rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case EditRole: return row.edit;
    case ReasonRole: return row.reason;
    case ActionRole: return row.action;
    case WhenRole: return row.when;
    case HeadingRole: return row.heading;
    default: return {};
    }
}

QHash<int, QByteArray> RefusedEditsModel::roleNames() const
{
    return {{EditRole, "edit"},
            {ReasonRole, "reason"},
            {ActionRole, "action"},
            {WhenRole, "when"},
            {HeadingRole, "heading"}};
}

QList<int> RefusedEditsModel::merge(RefusedEditRow& row, const RefusedEditRow& incoming)
{
    QList<int> roles;
    if (row.edit != incoming.edit)
        roles << EditRole << Qt::DisplayRole;
    if (row.reason != incoming.reason)
        roles << ReasonRole;
    if (row.action != incoming.action)
        roles << ActionRole;
    if (row.when != incoming.when)
        roles << WhenRole;
    if (row.heading != incoming.heading)
        roles << HeadingRole;
    // Overwritten last, since the comparisons need the old values; equal rows return an empty
    // list.
    row = incoming;
    return roles;
}
