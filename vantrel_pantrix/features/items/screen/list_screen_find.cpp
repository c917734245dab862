/*
 * Searches the items the screen currently shows for a piece of text and returns where the next
 * match sits. The child models are flattened into one list in display order, which is then walked
 * once, wrapping at the end. Collapsed groups keep empty models, so their items are not found.
 */
#include "vantrel_pantrix/features/items/screen/list_screen_model.h"

namespace {

// A block of -1 means the group's own items outside its blocks; a group of -1 means the checked
// items.
struct Place {
    QString itemId;
    int group, block, row;
    bool matches;
};

void collect(const ItemRowsModel& rows, int group, int block, const QString& text, QList<Place>& out)
{
    for (int r = 0; r < rows.count(); ++r) {
        const ListItem& item = rows.itemAt(r);
        out.push_back({item.id, group, block, r, item.name.contains(text, Qt::CaseInsensitive)});
    }
}

} // namespace

QVariantMap ListScreenModel::findItem(const QString& text, const QString& fromItemId, bool backwards) const
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return {};
    // Every item shown, in the order of the list.
    QList<Place> shown;
    for (int g = 0; g < groups->rowCount(); ++g) {
        collect(*groups->itemsAt(g), g, -1, wanted, shown);
        const SectionBlocksModel& blocks = *groups->blocksAt(g);
        for (int b = 0; b < blocks.rowCount(); ++b)
            collect(*blocks.itemsAt(b), g, b, wanted, shown);
    }
    collect(*checked, -1, -1, wanted, shown);

    const qsizetype n = shown.size();
    qsizetype from = -1;
    for (qsizetype i = 0; i < n && from < 0; ++i)
        if (shown[i].itemId == fromItemId)
            from = i;
    for (qsizetype step = 1; step <= n; ++step) {
        // With five items and a start at 1, backwards tries 0, 4, 3, 2 and then 1, so the starting
        // item is tested last. An unknown start begins at either end.
        const qsizetype at = from < 0 ? (backwards ? n - step : step - 1)
                                      : (from + (backwards ? n - step : step)) % n;
        const Place& p = shown[at];
        if (p.matches)
            return {{QStringLiteral("itemId"), p.itemId},
                    {QStringLiteral("group"), p.group},
                    {QStringLiteral("block"), p.block},
                    {QStringLiteral("row"), p.row}};
    }
    return {};
}
