#pragma once

#include "vantrel_pantrix/features/items/screen/counted_list_model.h"

#include <QSet>
#include <QString>

#include <vector>

/// A list model whose rows are keyed by record id. `setRows` brings the rows in
/// line with a new list by removing, moving, inserting and updating rows, so
/// views keep their delegates for rows that stay. `Row` holds a `QString key`;
/// `Source` is what the rows are made from.
template <typename Row, typename Source>
class KeyedListModel : public CountedListModel {
public:
    using CountedListModel::CountedListModel;

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows.size());
    }

protected:
    virtual QString keyOf(const Source& source) const = 0;
    virtual Row make(const Source& source) = 0;
    /// Updates a kept row; returns the roles that changed (none: nothing to report).
    virtual QList<int> merge(Row& row, const Source& source) = 0;

    void setRows(const std::vector<Source>& incoming)
    {
        QSet<QString> wanted;
        wanted.reserve(qsizetype(incoming.size()));
        for (const Source& source : incoming)
            wanted.insert(keyOf(source));

        for (int i = int(rows.size()) - 1; i >= 0; --i) {
            if (wanted.contains(rows[i].key))
                continue;
            int first = i;
            while (first > 0 && !wanted.contains(rows[first - 1].key))
                --first;
            beginRemoveRows({}, first, i);
            for (int k = first; k <= i; ++k)
                present.remove(rows[k].key);
            rows.erase(rows.begin() + first, rows.begin() + i + 1);
            endRemoveRows();
            i = first;
        }

        for (int i = 0; i < int(incoming.size()); ++i) {
            const QString key = keyOf(incoming[i]);
            if (i < int(rows.size()) && rows[i].key == key) {
                update(i, incoming[i]);
                continue;
            }
            if (present.contains(key)) {
                int from = i + 1;
                while (rows[from].key != key)
                    ++from;
                beginMoveRows({}, from, from, {}, i);
                Row moved = std::move(rows[from]);
                rows.erase(rows.begin() + from);
                rows.insert(rows.begin() + i, std::move(moved));
                endMoveRows();
                update(i, incoming[i]);
                continue;
            }
            int last = i;
            while (last + 1 < int(incoming.size()) && !present.contains(keyOf(incoming[last + 1])))
                ++last;
            beginInsertRows({}, i, last);
            std::vector<Row> made;
            made.reserve(last - i + 1);
            for (int k = i; k <= last; ++k) {
                made.push_back(make(incoming[k]));
                present.insert(made.back().key);
            }
            rows.insert(rows.begin() + i, std::make_move_iterator(made.begin()),
                        std::make_move_iterator(made.end()));
            endInsertRows();
            i = last;
        }
    }

    std::vector<Row> rows;

private:
    void update(int i, const Source& source)
    {
        const QList<int> roles = merge(rows[i], source);
        if (!roles.isEmpty())
            emit dataChanged(index(i), index(i), roles);
    }

    QSet<QString> present;
};
