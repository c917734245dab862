#pragma once

#include "vantrel_pantrix/features/items/screen/keyed_list_model.h"
#include "vantrel_pantrix/features/items/intelligence/suggestions.h"

#include <QtQml/qqmlregistration.h>

#include <functional>

/// A suggestion with a key unique among the rows offered.
struct KeyedSuggestion {
    QString key;
    Suggestion suggestion;
};

struct SuggestionRow {
    QString key;
    Suggestion suggestion;
    QString detail;
    QString reason;
};

/// The suggestion rows offered under the add field (without the guessed row),
/// keyed by name, so rows that stay while typing keep their delegates.
class SuggestionRowsModel : public KeyedListModel<SuggestionRow, KeyedSuggestion> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the add field")

public:
    enum Role {
        NameRole = Qt::UserRole + 1, ///< the item name
        DetailRole,                  ///< store name and section name, joined by " · "
        ReasonRole,                  ///< why an item is offered for an empty field; empty otherwise
        HideableRole,                ///< the row can be hidden from the empty field's offer
    };
    /// The name of a store of the list, empty when unknown.
    using StoreNameOf = std::function<QString(const QString& storeId)>;
    /// Why a row is offered, or empty when it is not one of the empty field's likely items.
    using ReasonOf = std::function<QString(const Suggestion& suggestion)>;

    explicit SuggestionRowsModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setStoreNames(StoreNameOf storeNameOf) { storeName = std::move(storeNameOf); }
    void setReasons(ReasonOf reasonOf) { reason = std::move(reasonOf); }
    void setSuggestions(const QList<Suggestion>& suggestions);

protected:
    QString keyOf(const KeyedSuggestion& keyed) const override { return keyed.key; }
    SuggestionRow make(const KeyedSuggestion& keyed) override;
    QList<int> merge(SuggestionRow& row, const KeyedSuggestion& keyed) override;

private:
    QString detailOf(const Suggestion& suggestion) const;
    QString reasonFor(const Suggestion& suggestion) const { return reason ? reason(suggestion) : QString(); }
    StoreNameOf storeName;
    ReasonOf reason;
    /// The store names looked up while rows are being set.
    mutable QHash<QString, QString> storeNames;
};
