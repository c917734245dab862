#pragma once

#include "vantrel_pantrix/features/items/screen/keyed_list_model.h"

#include <QtQml/qqmlregistration.h>

/// One queued edit as the sync panel shows it.
struct QueuedEditRow {
    QString key;
    QString listName;
    /// The edit in words, without its list (the heading above names it).
    QString text;
    /// The first edit of its list: the view puts the list's name above it.
    bool firstOfList = false;
};

/// The edits waiting to be sent, grouped by list (lists in the order of their
/// first queued edit), each list's edits in queue order.
class QueuedEditsModel : public KeyedListModel<QueuedEditRow, QueuedEditRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sync panel")
public:
    enum Role {
        TextRole = Qt::UserRole + 1, ///< the edit in words
        ListNameRole,                ///< the list's name
        FirstOfListRole,             ///< true on the first edit of a list
    };
    using KeyedListModel::KeyedListModel;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setEdits(const std::vector<QueuedEditRow>& edits) { setRows(edits); }

protected:
    QString keyOf(const QueuedEditRow& row) const override { return row.key; }
    QueuedEditRow make(const QueuedEditRow& row) override { return row; }
    QList<int> merge(QueuedEditRow& row, const QueuedEditRow& incoming) override;
};

/// One refused edit as the sync panel shows it.
struct RefusedEditRow {
    QString key;
    QString edit;
    QString reason;
    QString action;
    QString when;
    /// "This run" or "Earlier runs" on the first row of each; empty on the others.
    QString heading;
};

/// The edits the service refused, newest first.
class RefusedEditsModel : public KeyedListModel<RefusedEditRow, RefusedEditRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sync panel")
public:
    enum Role {
        EditRole = Qt::UserRole + 1, ///< the edit in words, with its list
        ReasonRole,                  ///< "Reason: " and the service's sentence
        ActionRole,                  ///< what the app did about it
        WhenRole,                    ///< when it was refused, in local time
        HeadingRole,                 ///< the run heading above the row, or empty
    };
    using KeyedListModel::KeyedListModel;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setEdits(const std::vector<RefusedEditRow>& edits) { setRows(edits); }

protected:
    QString keyOf(const RefusedEditRow& row) const override { return row.key; }
    RefusedEditRow make(const RefusedEditRow& row) override { return row; }
    QList<int> merge(RefusedEditRow& row, const RefusedEditRow& incoming) override;
};
