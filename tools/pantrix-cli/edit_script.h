#pragma once

#include "vantrel_pantrix/features/lists/models.h"

#include <QString>

#include <random>
#include <vector>

struct CacheSnapshot;
class OfflineSync;

/// One edit of a seeded series. Every edit has a number; adds, renames and
/// notes write "#<number>" into the item, so a stored copy shows which edits
/// it already holds. An item keeps its label ("i<number of its add>") as the
/// first word of its name.
struct ScriptedEdit {
    enum class Kind { add, rename, notes, check, remove };

    int number = 0;
    Kind kind = Kind::add;
    QString label;
    /// The new name, the new notes, "1"/"0" for checked, "-" for a removal.
    QString value;

    /// "<kind> <label> <value>", as the client reports it.
    QString describe() const;
};

/// The label of an item made by the series: the first word of its name.
QString labelOf(const QString& itemName);

/// The highest edit number ("#<n>") in the text; 0 when there is none.
int highestEditNumberIn(const QString& text);
/// The highest edit number written into the snapshot's items or queued operations.
int highestEditNumber(const CacheSnapshot& snapshot);

/// Picks edits over the current items of a list from a seeded generator.
class EditScript {
public:
    EditScript(quint64 seed, int firstNumber);

    /// The next edit; a `marking` one (add, rename or notes) writes its number into the item.
    ScriptedEdit next(const std::vector<ListItem>& items, bool marking = false);

private:
    std::mt19937_64 m_random;
    int m_next;
};

/// Makes the edit through the engine's commands.
void applyEdit(OfflineSync& engine, const QString& listId, const std::vector<ListItem>& items,
               const ScriptedEdit& edit);
