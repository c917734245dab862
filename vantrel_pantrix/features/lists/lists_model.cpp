/*
 * Shows list rows to a view and turns each new set of rows into small removals, insertions, moves
 * and role changes instead of a reset, so the view can keep what it holds for rows that stay. Rows
 * are matched by id, and `next` must not repeat one.
 */
#include "vantrel_pantrix/features/lists/lists_model.h"

#include <QSet>

ListsModel::ListsModel(QObject* parent) : QAbstractListModel(parent) {}

int ListsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(current.size());
}

QString ListsModel::statsText(int unchecked, int history)
{
    return QString::number(unchecked) + QStringLiteral(" on list · ") + QString::number(history)
           + QStringLiteral(" in history");
}

QVariant ListsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const ListRow& row = current[static_cast<size_t>(index.row())];
    switch (role) {
    case ListIdRole:
        return row.id;
    case NameRole:
        return row.name;
    case OwnerRole:
        return row.owner;
    case StatsRole:
        return statsText(row.unchecked, row.history);
    default:
        return {};
    }
}

QHash<int, QByteArray> ListsModel::roleNames() const
{
    return {{ListIdRole, "listId"}, {NameRole, "name"}, {OwnerRole, "owner"}, {StatsRole, "stats"}};
}

void ListsModel::update(const std::vector<ListRow>& next)
{
    const int before = rowCount();
    QSet<QString> wanted;
    for (const ListRow& r : next)
        wanted.insert(r.id);
    // Goes from the back, so a removal does not shift the rows still to be checked.
    for (int i = static_cast<int>(current.size()) - 1; i >= 0; --i) {
        if (!wanted.contains(current[static_cast<size_t>(i)].id)) {
            beginRemoveRows({}, i, i);
            current.erase(current.begin() + i);
            endRemoveRows();
        }
    }
    for (size_t i = 0; i < next.size(); ++i) {
        const ListRow& want = next[i];
        // Rows before i already equal those of `next`, so the search can start at i. With A, B, C
        // held and C, A wanted, B is gone by now and C is found at 1 and moved to 0.
        size_t at = i;
        while (at < current.size() && current[at].id != want.id)
            ++at;
        const int row = static_cast<int>(i);
        if (at == current.size()) {
            beginInsertRows({}, row, row);
            current.insert(current.begin() + row, want);
            endInsertRows();
            continue;
        }
        if (at != i) {
            // The source lies behind the target here, so `row` serves unadjusted both as the
            // destination and, after the erase, as the insert position.
            beginMoveRows({}, static_cast<int>(at), static_cast<int>(at), {}, row);
            ListRow moved = current[at];
            current.erase(current.begin() + static_cast<long>(at));
            current.insert(current.begin() + row, std::move(moved));
            endMoveRows();
        }
        if (!(current[i] == want)) {
            QList<int> roles;
            if (current[i].name != want.name)
                roles << NameRole;
            if (current[i].owner != want.owner)
                roles << OwnerRole;
            if (current[i].unchecked != want.unchecked || current[i].history != want.history)
                roles << StatsRole;
            // Stored before the signal, because views read the new values while handling it.
            current[i] = want;
            emit dataChanged(index(row), index(row), roles);
        }
    }
    // Compares sizes only: one row removed and another added leaves the count unannounced.
    if (rowCount() != before)
        emit countChanged();
}
