#include "vantrel_pantrix/features/items/screen/list_screen_model.h"

#include <limits>

namespace {

struct Place {
    QString itemId;
    int group, block, row;
};

void collect(const ItemRowsModel& rows, int group, int block, const QString& text, QList<Place>& out,
             const QString& fromItemId, qsizetype& from)
{
    for (int r = 0; r < rows.count(); ++r) {
        const ListItem& item = rows.itemAt(r);
        if (item.id == fromItemId)
            from = out.size();
        if (item.name.contains(text, Qt::CaseInsensitive))
            out.push_back({item.id, group, block, r});
        else if (item.id == fromItemId)
            from = -(out.size() + 1); // between two matches
    }
}

} // namespace

QVariantMap ListScreenModel::findItem(const QString& text, const QString& fromItemId, bool backwards) const
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return {};
    QList<Place> found;
    qsizetype from = std::numeric_limits<qsizetype>::min();
    for (int g = 0; g < groups->rowCount(); ++g) {
        collect(*groups->itemsAt(g), g, -1, wanted, found, fromItemId, from);
        const SectionBlocksModel& blocks = *groups->blocksAt(g);
        for (int b = 0; b < blocks.rowCount(); ++b)
            collect(*blocks.itemsAt(b), g, b, wanted, found, fromItemId, from);
    }
    collect(*checked, -1, -1, wanted, found, fromItemId, from);
    if (found.isEmpty())
        return {};
    const qsizetype n = found.size();
    qsizetype at;
    if (from == std::numeric_limits<qsizetype>::min())
        at = backwards ? n - 1 : 0;
    else if (from >= 0)
        at = (from + (backwards ? n - 1 : 1)) % n;
    else // the item no longer matches: the matches after it, or before it
        at = backwards ? (-from - 1 + n - 1) % n : (-from - 1) % n;
    const Place& p = found[at];
    return {{QStringLiteral("itemId"), p.itemId},
            {QStringLiteral("group"), p.group},
            {QStringLiteral("block"), p.block},
            {QStringLiteral("row"), p.row}};
}
