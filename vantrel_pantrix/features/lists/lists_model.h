#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

/// One row of the lists screen.
struct ListRow {
    QString id;
    QString name;
    bool owner = false;
    int unchecked = 0;
    int history = 0;

    bool operator==(const ListRow&) const = default;
};

/// The rows of the lists screen, in the engine's order. Updates are applied
/// row by row, keyed by list id (inserts, removals, moves and changed roles).
class ListsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The rows follow the lists screen")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        ListIdRole = Qt::UserRole + 1, ///< the list's id
        NameRole,                      ///< the list's name
        OwnerRole,                     ///< the current user owns the list
        StatsRole,                     ///< "<unchecked> on list · <history> in history"
    };

    explicit ListsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Brings the rows to the given ones with fine-grained changes.
    void update(const std::vector<ListRow>& next);
    const std::vector<ListRow>& rows() const { return current; }

    static QString statsText(int unchecked, int history);

signals:
    void countChanged();

private:
    std::vector<ListRow> current;
};
