/*
 * Turns parsed lines into the rows of a paste confirmation and words the texts shown with them.
 * planPaste makes one pass in paste order, asks the context's callbacks for name, section and
 * store, and gives a row at most one reason to start left out. The other functions only format a
 * finished row, a reason or two counts, so nothing here changes the list.
 */
#include "vantrel_pantrix/features/items/paste/paste_plan.h"

#include "vantrel_core/service_limits.h"

#include <QStringList>

QList<PasteRow> planPaste(const QList<PastedLine>& lines, const PasteContext& context)
{
    QList<PasteRow> rows;
    QSet<QString> earlier;
    for (const PastedLine& line : lines) {
        // Lines past the cap get no row: 1200 lines give 1000 rows.
        if (rows.size() >= maxPastedLines)
            break;
        PasteRow row;
        row.line = line;
        row.request = context.requestFor ? context.requestFor(line.name)
                                         : AddRequest{asAddedName(line.name), std::nullopt, std::nullopt};
        row.notes = line.quantity;
        QString storeName;
        if (row.request.storeId && context.storeNameOf)
            storeName = context.storeNameOf(*row.request.storeId);
        // The name is empty when the request has no store, when there is no lookup, or when the id
        // is not a store of the list. All three fall back to the default store, so an unknown id
        // does not stay in the request.
        if (storeName.isEmpty()) {
            row.request.storeId = context.defaultStoreId;
            storeName = context.defaultStoreId && context.storeNameOf ? context.storeNameOf(*context.defaultStoreId)
                                                                      : QString();
            if (storeName.isEmpty())
                storeName = firstStoreName;
        }
        row.storeName = storeName;
        const QString key = row.request.name.toLower();
        // Length is tested first because canInclude() looks only at the reason: a long name that
        // is also on the list must stay impossible to tick.
        if (row.request.name.size() > pantrix::limits::itemNameLength
            || (row.notes && row.notes->size() > pantrix::limits::itemNotesLength))
            row.reason = PasteRow::Reason::TooLong;
        else if (context.uncheckedNames.contains(key))
            row.reason = PasteRow::Reason::OnList;
        else if (earlier.contains(key))
            row.reason = PasteRow::Reason::PastedTwice;
        else if (line.done)
            row.reason = PasteRow::Reason::Ticked;
        row.included = row.reason == PasteRow::Reason::None;
        // The key is kept for rows left out too, so a third "milk" is still found as a repeat.
        earlier.insert(key);
        rows.append(row);
    }
    return rows;
}

QString placeOf(const PasteRow& row)
{
    QStringList parts;
    parts << row.storeName;
    if (row.request.sectionName && !row.request.sectionName->isEmpty())
        parts << *row.request.sectionName;
    if (row.notes)
        parts << *row.notes;
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString reasonText(PasteRow::Reason reason)
{
    switch (reason) {
    case PasteRow::Reason::None: return {};
    case PasteRow::Reason::OnList: return QStringLiteral("Already on the list");
    case PasteRow::Reason::PastedTwice: return QStringLiteral("Twice in the pasted text");
    case PasteRow::Reason::Ticked: return QStringLiteral("Ticked in the pasted text");
    case PasteRow::Reason::TooLong: return QStringLiteral("Too long to add");
    }
    return {};
}

QString limitMessage(int included, int room)
{
    if (included <= room)
        return {};
    // Reached only when something is included, so an empty selection on a full list gives no
    // message.
    if (room <= 0)
        return QStringLiteral("The list has 1000 unchecked items, the most it can hold. Check some off to add more.");
    // With 12 included and room for 10 this reads "Only 10 more items fit" and "Leave out 2
    // lines".
    return QStringLiteral("Only %1 more %2 under the limit of 1000 unchecked items. Leave out %3 to add the rest.")
        .arg(room)
        .arg(room == 1 ? QStringLiteral("item fits") : QStringLiteral("items fit"))
        .arg(included - room == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(included - room));
}
