/*
 * Flattens one list into an ExportedList and renders that as plain text, Markdown or CSV.
 * exportList() fills two views of the same items: stores with blocks plus the recently checked
 * items, which toPlainText() and toMarkdown() read, and flat rows, which toCsv() reads. An item
 * found in no store group and not among the recently checked ones therefore shows up only in the
 * CSV.
 */
#include "vantrel_pantrix/features/transfer/list_export.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace {

const QString unknownStoreName = QStringLiteral("Unknown Store");
const QString unknownSectionName = QStringLiteral("Unknown");
const QString checkedHeading = QStringLiteral("Recently Checked Off");

QString withNotes(const ListItem& item)
{
    return item.notes ? item.name + QStringLiteral(" (") + *item.notes + QLatin1Char(')') : item.name;
}

// Markdown treats these as markup at the start of an item's text or anywhere.
QString markdownEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // The backslash is in the set itself, so one typed by the user cannot escape the character
        // after it: 2*3 becomes 2\*3.
        if (QStringLiteral("\\`*_[]<>#|").contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace

ExportedList exportList(const QString& name, const QString& listId, const ListProjection& projection,
                        const SavedOrder& order, UtcTime now)
{
    ExportedList list;
    list.name = name;
    // The collapsed set is passed empty, so groups folded on screen make no difference to the
    // export.
    const ListGrouping grouping = groupList(listId, projection, order, CollapsedSet(), now);
    QHash<QString, QString> storeNames;
    for (const Store& store : projection.stores)
        storeNames.insert(store.id, store.name);
    QHash<QString, QString> sectionNames;
    for (const Section& section : projection.sections)
        sectionNames.insert(section.id, section.name);
    // Turns an item's ids into names for its row. A store id missing from the projection gives an
    // empty name, and the section is then left empty too, so no row names a section without a
    // store.
    const auto rowOf = [&](const ListItem& item) {
        ExportedList::Row row{item, {}, {}};
        if (item.storeId)
            row.store = storeNames.value(*item.storeId);
        if (!row.store.isEmpty() && item.sectionId)
            row.section = sectionNames.value(*item.sectionId);
        return row;
    };

    // Ids that already have a row; the last loop uses them to add the remaining items without
    // repeating one.
    QSet<QString> listed;
    for (const StoreGroup& group : grouping.storeGroups) {
        ExportedStore store;
        store.unknownStore = group.kind == StoreGroup::Kind::UnknownStore;
        store.name = store.unknownStore ? unknownStoreName : group.store.name;
        if (store.unknownStore) {
            // The unknown store has no sections: its items form one block with an empty heading,
            // which the renderers print without a heading line. With no items it gets no block and
            // is dropped below.
            if (!group.items.empty())
                store.blocks.push_back({QString(), true, group.items});
        } else {
            for (const SectionBlock& block : group.blocks)
                store.blocks.push_back(
                    {block.unsectioned ? unknownSectionName : block.section.name, block.unsectioned, block.items});
        }
        for (const ExportedBlock& block : store.blocks)
            for (const ListItem& item : block.items) {
                listed.insert(item.id);
                ExportedList::Row row = rowOf(item);
                // The "Unknown" heading belongs to the text forms only; in the CSV the section of
                // such an item stays blank.
                if (block.unsectioned)
                    row.section.clear();
                list.rows.push_back(row);
            }
        // Moved only after the loop above has read the blocks. A store without blocks is left out.
        if (!store.blocks.empty())
            list.stores.push_back(std::move(store));
    }
    // These ids do not go into listed, so the loop below still gives the items their rows.
    if (grouping.checkedGroup)
        list.recentlyChecked = grouping.checkedGroup->items;
    // Every other item (the older checked ones too) follows in projection order.
    for (const ListItem& item : projection.items)
        if (!listed.contains(item.id))
            list.rows.push_back(rowOf(item));
    return list;
}

QString toPlainText(const ExportedList& list)
{
    QStringList lines;
    lines << list.name;
    for (const ExportedStore& store : list.stores) {
        lines << QString() << store.name;
        for (const ExportedBlock& block : store.blocks) {
            // Items sit four spaces in under a heading and two spaces in without one, directly
            // below the store's name.
            const bool headed = !block.heading.isEmpty();
            if (headed)
                lines << QStringLiteral("  ") + block.heading;
            for (const ListItem& item : block.items)
                lines << (headed ? QStringLiteral("    ") : QStringLiteral("  ")) + withNotes(item);
        }
    }
    if (!list.recentlyChecked.empty()) {
        lines << QString() << checkedHeading;
        for (const ListItem& item : list.recentlyChecked)
            lines << QStringLiteral("  ") + withNotes(item);
    }
    // join() puts breaks only between lines, so the final one is added here.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString toMarkdown(const ExportedList& list)
{
    QStringList lines;
    lines << QStringLiteral("# ") + markdownEscaped(list.name);
    const auto item = [](const ListItem& i) {
        // The brackets are the task-list marker and must stay unescaped; only the name and notes
        // are escaped. A checked Milk gives "- [x] Milk".
        return QStringLiteral("- [") + (i.checked ? QLatin1Char('x') : QLatin1Char(' ')) + QStringLiteral("] ")
               + markdownEscaped(withNotes(i));
    };
    for (const ExportedStore& store : list.stores) {
        lines << QString() << QStringLiteral("## ") + markdownEscaped(store.name);
        for (const ExportedBlock& block : store.blocks) {
            // The blank lines before and after a heading keep it apart from the lists around it; a
            // block without a heading gets just this one.
            lines << QString();
            if (!block.heading.isEmpty())
                lines << QStringLiteral("### ") + markdownEscaped(block.heading) << QString();
            for (const ListItem& i : block.items)
                lines << item(i);
        }
    }
    if (!list.recentlyChecked.empty()) {
        lines << QString() << QStringLiteral("## ") + checkedHeading << QString();
        for (const ListItem& i : list.recentlyChecked)
            lines << item(i);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString csvField(const QString& text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    // A spreadsheet runs a cell that starts like a formula: such a text gets a
    // leading apostrophe, which spreadsheets show as text.
    static const QString formulaStart = QStringLiteral("=+-@\t\r");
    // The empty test comes first because front() needs at least one character. The apostrophe goes
    // on before the check for quoting, so =1,2 becomes '=1,2 and is then quoted for its comma.
    QString escaped = !text.isEmpty() && formulaStart.contains(text.front()) ? QLatin1Char('\'') + text : text;
    bool quote = false;
    for (const QChar c : escaped)
        quote = quote || special.contains(c);
    if (!quote)
        return escaped;
    // Inner quotes are doubled before the outer pair is added, or that pair would be doubled as
    // well: 5" pan becomes "5"" pan".
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString toCsv(const ExportedList& list)
{
    QString out = QStringLiteral("name,notes,store,section,checked,checked at\r\n");
    for (const ExportedList::Row& row : list.rows) {
        // The order must match the header line above. Absent values become empty fields, so each
        // row keeps six columns; a time is written only for an item that is checked and has one.
        const QStringList fields{row.item.name,
                                 row.item.notes.value_or(QString()),
                                 row.store,
                                 row.section,
                                 row.item.checked ? QStringLiteral("yes") : QStringLiteral("no"),
                                 row.item.checked && row.item.checkedAt ? row.item.checkedAt->toIso() : QString()};
        QStringList quoted;
        for (const QString& field : fields)
            quoted << csvField(field);
        // A plain comma is enough as separator, since csvField() has quoted every field that
        // contains one.
        out += quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return out;
}
