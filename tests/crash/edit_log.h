#pragma once

#include "vantrel_core/platform/json_read.h"
#include "vantrel_pantrix/features/lists/models.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <set>
#include <vector>

/// One edit the client reported ("edit <n> <kind> <label> <value>").
struct LoggedEdit {
    int number = 0;
    QString kind;
    QString label;
    QString value;
};

/// What an item shows, keyed by its label (the first word of its name).
struct ItemState {
    QString id;
    QString name;
    std::optional<QString> notes;
    bool checked = false;
};
using ItemsByLabel = std::map<QString, ItemState>;

ItemsByLabel itemsByLabel(const std::vector<ListItem>& items);
/// The items of one list in a "dump" line's JSON.
ItemsByLabel itemsInDump(const Json& dump, const QString& listId);
/// The item ids the dump's queued operations touch (an add: the id it gives its item).
std::set<QString> queuedItemIds(const Json& dump);

/// Every edit of every run of the client, and which of them it reported as stored.
class EditLog {
public:
    /// Reads "edit ..." and "confirmed <n> <label>" lines.
    void read(const QStringList& lines);

    int highestMade() const { return m_edits.empty() ? 0 : m_edits.rbegin()->first; }
    int highestConfirmed() const { return m_confirmed.empty() ? 0 : *m_confirmed.rbegin(); }
    size_t madeCount() const { return m_edits.size(); }
    size_t confirmedCount() const { return m_confirmed.size(); }
    const std::set<int>& confirmed() const { return m_confirmed; }
    const LoggedEdit& edit(int number) const { return m_edits.at(number); }

    /// Whether an item was deleted by an edit numbered after `number`; such a
    /// deletion can take the highest number the store holds below `number`.
    bool deletionAfter(int number) const;
    /// Whether `items` shows the edit's effect, or the effect of a later edit of the same item.
    bool shows(const LoggedEdit& edit, const ItemsByLabel& items) const;
    /// The confirmed edits `items` does not show, described.
    std::vector<QString> lostIn(const ItemsByLabel& items) const;

    /// Every edit of the item with that label, oldest first, and whether `items` has it; for failure messages.
    QString historyOf(const QString& label, const ItemsByLabel& items) const;

private:
    bool laterEditGives(const LoggedEdit& edit, const QString& kind, const QString& value) const;
    bool deletedLater(const LoggedEdit& edit) const;

    std::map<int, LoggedEdit> m_edits;
    std::set<int> m_confirmed;
};
