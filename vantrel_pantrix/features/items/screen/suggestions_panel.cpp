/*
 * Turns a list of suggestions into rows of name, detail and reason for a view. Each suggestion
 * gets a key in `setSuggestions`, and the keyed list goes to `setRows`; `make` builds a row for a
 * key, and `merge` updates an existing one and tells which roles changed. Both take the detail
 * line from `detailOf`, which shares a cache of store names that lasts for one `setSuggestions`
 * call.
 */
#include "vantrel_pantrix/features/items/screen/suggestions_panel.h"

SuggestionRowsModel::SuggestionRowsModel(QObject* parent) : KeyedListModel(parent) {}

QVariant SuggestionRowsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SuggestionRow& row = rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return row.suggestion.name();
    case DetailRole: return row.detail;
    case ReasonRole: return row.reason;
    case HideableRole: return !row.reason.isEmpty();
    default: return {};
    }
}

QHash<int, QByteArray> SuggestionRowsModel::roleNames() const
{
    return {{NameRole, "name"}, {DetailRole, "detail"}, {ReasonRole, "reason"}, {HideableRole, "hideable"}};
}

void SuggestionRowsModel::setSuggestions(const QList<Suggestion>& suggestions)
{
    // Store names are looked up once per store for all the rows.
    storeNames.clear();
    // Rows are keyed by name; a repeated name gets its own key.
    QHash<QString, int> seen;
    std::vector<KeyedSuggestion> keyed;
    keyed.reserve(size_t(suggestions.size()));
    for (const Suggestion& s : suggestions) {
        // The count before this one picks the key: three suggestions with the lower name "milk"
        // get "milk", "milk\n1" and "milk\n2", so keys stay distinct.
        const int repeat = seen[s.lowerName()]++;
        keyed.push_back({repeat == 0 ? s.lowerName() : s.lowerName() + QStringLiteral("\n%1").arg(repeat), s});
    }
    setRows(keyed);
    // Emptied again so that no name outlives the call.
    storeNames.clear();
}

SuggestionRow SuggestionRowsModel::make(const KeyedSuggestion& keyed)
{
    return {keyed.key, keyed.suggestion, detailOf(keyed.suggestion), reasonFor(keyed.suggestion)};
}

QList<int> SuggestionRowsModel::merge(SuggestionRow& row, const KeyedSuggestion& keyed)
{
    const Suggestion& suggestion = keyed.suggestion;
    QList<int> roles;
    const QString detail = detailOf(suggestion);
    // Compared before the row is overwritten below; the key comes from the lower name, so a change
    // of case alone lands here.
    if (row.suggestion.name() != suggestion.name())
        roles << NameRole << Qt::DisplayRole;
    if (row.detail != detail)
        roles << DetailRole;
    const QString why = reasonFor(suggestion);
    // HideableRole is derived from the reason, so both are reported together.
    if (row.reason != why)
        roles << ReasonRole << HideableRole;
    row.suggestion = suggestion;
    row.detail = detail;
    row.reason = why;
    return roles;
}

QString SuggestionRowsModel::detailOf(const Suggestion& suggestion) const
{
    QStringList parts;
    if (suggestion.storeId() && storeName) {
        auto known = storeNames.constFind(*suggestion.storeId());
        // An empty name is cached too, so that store is not looked up again for the next row.
        if (known == storeNames.cend())
            known = storeNames.insert(*suggestion.storeId(), storeName(*suggestion.storeId()));
        const QString& store = *known;
        if (!store.isEmpty())
            parts << store;
    }
    if (!suggestion.sectionName().isEmpty())
        parts << suggestion.sectionName();
    return parts.join(QStringLiteral(" · "));
}
