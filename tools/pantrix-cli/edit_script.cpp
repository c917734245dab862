/*
 * Produces a repeatable series of edits from a seed, applies them to the sync engine and reads
 * back from text which edits it holds. EditScript::next picks an edit from the current items, and
 * applyEdit finds the item again by its label and calls the matching engine command. The
 * "#<number>" marks written on the way are what highestEditNumber later looks for in an encoded
 * snapshot.
 */
#include "edit_script.h"

#include "vantrel_pantrix/features/offline/cache_snapshot.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const char* kindName(ScriptedEdit::Kind kind)
{
    switch (kind) {
    case ScriptedEdit::Kind::add:
        return "add";
    case ScriptedEdit::Kind::rename:
        return "rename";
    case ScriptedEdit::Kind::notes:
        return "notes";
    case ScriptedEdit::Kind::check:
        return "check";
    case ScriptedEdit::Kind::remove:
        return "delete";
    }
    return "?";
}

QString mark(int number) { return u'#' + QString::number(number); }

} // namespace

QString ScriptedEdit::describe() const
{
    return QString::fromLatin1(kindName(kind)) + u' ' + label + u' ' + value;
}

QString labelOf(const QString& itemName) { return itemName.section(u' ', 0, 0); }

int highestEditNumber(const CacheSnapshot& snapshot) { return highestEditNumberIn(snapshot.encode()); }

int highestEditNumberIn(const QString& text)
{
    // For "i7 #12 #9" the result is 12: the largest mark wins, wherever it stands. The digits in
    // "i7" don't count, as no "#" precedes them.
    static const QRegularExpression pattern(QStringLiteral("#(\\d+)"));
    int highest = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext())
        highest = std::max(highest, it.next().captured(1).toInt());
    return highest;
}

EditScript::EditScript(quint64 seed, int firstNumber) : m_random(seed), m_next(firstNumber) {}

ScriptedEdit EditScript::next(const std::vector<ListItem>& items, bool marking)
{
    ScriptedEdit edit;
    // Checks and removals use up a number too, though they leave no mark, so the highest mark in a
    // store can lag behind the last edit made.
    edit.number = m_next++;
    int roll = int(m_random() % 100);
    // Folds the check and removal range into 0 to 39, so a marking edit is an add, a rename or
    // notes: 75 becomes 15, an add, and 95 becomes 35, a rename.
    if (marking && roll >= 60)
        roll %= 60;
    // A short list is filled first. This also keeps the modulo below from dividing by zero on an
    // empty list.
    if (items.size() < 4 || roll < 25) {
        edit.label = u'i' + QString::number(edit.number);
        edit.value = edit.label + u' ' + mark(edit.number);
        return edit;
    }
    const ListItem& item = items[m_random() % items.size()];
    edit.label = labelOf(item.name);
    // With six items or fewer a removal roll turns into a rename, so removals don't shrink the
    // list below six. Edit 12 renames "i7 #7" to "i7 #12", keeping the label.
    if (roll < 45 || (roll >= 88 && items.size() <= 6)) {
        edit.kind = ScriptedEdit::Kind::rename;
        edit.value = edit.label + u' ' + mark(edit.number);
    } else if (roll < 60) {
        edit.kind = ScriptedEdit::Kind::notes;
        edit.value = mark(edit.number);
    } else if (roll < 88) {
        edit.kind = ScriptedEdit::Kind::check;
        edit.value = item.checked ? QStringLiteral("0") : QStringLiteral("1");
    } else {
        edit.kind = ScriptedEdit::Kind::remove;
        edit.value = QStringLiteral("-");
    }
    return edit;
}

void applyEdit(OfflineSync& engine, const QString& listId, const std::vector<ListItem>& items,
               const ScriptedEdit& edit)
{
    if (edit.kind == ScriptedEdit::Kind::add) {
        engine.addItem(listId, edit.value);
        return;
    }
    // The label survives renames, so it still finds the item after its name has changed. An edit
    // whose item is not in the list does nothing.
    const auto item = std::find_if(items.begin(), items.end(),
                                   [&](const ListItem& i) { return labelOf(i.name) == edit.label; });
    if (item == items.end())
        return;
    switch (edit.kind) {
    case ScriptedEdit::Kind::rename:
        engine.renameItem(listId, *item, edit.value);
        break;
    case ScriptedEdit::Kind::notes:
        engine.setNotes(listId, *item, edit.value);
        break;
    case ScriptedEdit::Kind::check:
        engine.setChecked(listId, *item, edit.value == u'1');
        break;
    case ScriptedEdit::Kind::remove:
        engine.deleteItem(listId, *item);
        break;
    case ScriptedEdit::Kind::add:
        break;
    }
}
