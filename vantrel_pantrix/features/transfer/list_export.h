#pragma once

#include "vantrel_pantrix/core/group_keys_grouping.h"

#include <QString>

#include <vector>

/// A section block as printed and exported: its heading ("Unknown" for a
/// store's items without a section, none in the Unknown Store) and its items.
struct ExportedBlock {
    QString heading;
    bool unsectioned = false;
    std::vector<ListItem> items;
};

/// A store group as printed and exported.
struct ExportedStore {
    QString name;
    bool unknownStore = false;
    std::vector<ExportedBlock> blocks;
};

/// One list laid out as the screen shows it, with nothing collapsed: the
/// unchecked items by store and section in the saved order, then the recently
/// checked ones; and every item of the list with its store and section names.
struct ExportedList {
    QString name;
    std::vector<ExportedStore> stores;
    std::vector<ListItem> recentlyChecked;

    /// A row of the CSV: every item, the unchecked in screen order first.
    struct Row {
        ListItem item;
        QString store;
        QString section;
    };
    std::vector<Row> rows;
};

/// Lays out a list for printing and export.
ExportedList exportList(const QString& name, const QString& listId, const ListProjection& projection,
                        const SavedOrder& order, UtcTime now);

/// Plain text: the list's name, then each store with its sections, one line per
/// item ("Milk (2 l)" for an item with a note), and the recently checked items last.
QString toPlainText(const ExportedList& list);
/// A Markdown check list: "# List", "## Store", "### Section", "- [ ] Milk (2 l)",
/// recently checked ones as "- [x]".
QString toMarkdown(const ExportedList& list);
/// CSV (RFC 4180, CRLF line ends): name, notes, store, section, checked, checked at.
QString toCsv(const ExportedList& list);
/// A field of a CSV line, quoted when it holds a comma, a quote or a line break.
QString csvField(const QString& text);
