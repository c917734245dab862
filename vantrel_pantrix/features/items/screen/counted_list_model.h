#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

/// A list model that shows its row count to QML as `count`, announced when
/// rows are inserted or removed.
class CountedListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit CountedListModel(QObject* parent = nullptr);

    int count() const { return rowCount(); }

signals:
    void countChanged();
};
