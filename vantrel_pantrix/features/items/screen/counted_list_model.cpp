/*
 * Relays Qt's own row signals as `countChanged`, so subclasses that insert or remove rows need no
 * count code.
 */
#include "vantrel_pantrix/features/items/screen/counted_list_model.h"

CountedListModel::CountedListModel(QObject* parent) : QAbstractListModel(parent)
{
    connect(this, &QAbstractItemModel::rowsInserted, this, &CountedListModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &CountedListModel::countChanged);
}
