/*
 * Turns pending operations into sentences with the help of four id-to-name tables, for lists,
 * items, stores and sections. describe reads the tables and words one operation, while apply
 * writes into them the names an operation gives. describeAll walks a queue and runs the two in
 * turn, describe first, so that each sentence uses the names in force just before its edit. An id
 * missing from its table gets a general phrase in place of a name.
 */
#include "operation_words.h"

#include "vantrel_pantrix/features/offline/pending_op.h"

#include <QStringList>

namespace {

// Marks inside the name are not escaped: the result is meant for reading, not for parsing back.
QString quoted(const QString& name)
{
    return u'"' + name + u'"';
}

/// "A, B and C".
QString joined(const QStringList& parts)
{
    // value(0) yields an empty string for an empty list, so no parts give no text, and a single
    // part comes back without any joining word.
    if (parts.size() < 2)
        return parts.value(0);
    return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + parts.last();
}

// Works on its own copy of the text. The parts of an update are written in lower case because
// which of them comes first is known only once they are joined.
QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// Tests which fields are present, not what they hold: checked set to false still counts as a
// change, and a placement with neither store nor section still counts as a placement.
bool onlyPlaces(const UpdateItemOp& update)
{
    return update.placement && !update.name && !update.notes && !update.checked;
}

} // namespace

QString OperationWords::listName(const QString& listId) const
{
    return lists.value(listId, QStringLiteral("a removed list"));
}

QString OperationWords::itemName(const QString& id) const
{
    // A found name comes back already in quotes and the fallback without them, so callers must not
    // quote this result again. The store and section lookups return bare names and leave quoting
    // to the caller.
    const auto it = items.constFind(id);
    return it == items.cend() ? QStringLiteral("an item") : quoted(*it);
}

QString OperationWords::storeName(const QString& id) const
{
    return stores.value(id, QStringLiteral("a store"));
}

QString OperationWords::sectionName(const QString& id) const
{
    return sections.value(id, QStringLiteral("a section"));
}

EditInWords OperationWords::describe(const PendingOp& op) const
{
    EditInWords words{.listId = op.listId, .listName = listName(op.listId), .text = {}, .textInList = {}};
    // Gives "Dairy at Aldi" for both ids, one bare name for a single id, and an empty string for
    // none. The update branch below relies on that empty string to say that the item leaves its
    // store.
    const auto place = [this](const ItemPlacement& placement) -> QString {
        if (placement.storeId && placement.sectionId)
            return sectionName(*placement.sectionId) + QStringLiteral(" at ") + storeName(*placement.storeId);
        if (placement.storeId)
            return storeName(*placement.storeId);
        if (placement.sectionId)
            return sectionName(*placement.sectionId);
        return {};
    };
    bool namesItsList = false;
    if (const auto* add = dynamic_cast<const AddItemOp*>(&op)) {
        words.text = QStringLiteral("Add ") + quoted(add->name);
    } else if (const auto* update = dynamic_cast<const UpdateItemOp*>(&op)) {
        // The first part names the item; the parts after it say "it".
        const QString name = itemName(update->itemId);
        QStringList parts;
        // Each caller passes both wordings, and the choice depends on whether a part was written
        // before. A new name, a check mark and a placement together become: Rename "Milk" to "Oat
        // milk", check it off and move it to Dairy at Aldi.
        const auto part = [&](const QString& first, const QString& later) {
            parts << (parts.isEmpty() ? first : later);
        };
        if (update->name)
            part(QStringLiteral("rename ") + name + QStringLiteral(" to ") + quoted(*update->name),
                 QStringLiteral("rename it to ") + quoted(*update->name));
        if (update->checked)
            part(*update->checked ? QStringLiteral("check off ") + name : QStringLiteral("uncheck ") + name,
                 *update->checked ? QStringLiteral("check it off") : QStringLiteral("uncheck it"));
        if (update->notes) {
            // Notes of nothing but white space read as clearing. Trimming serves this test alone;
            // the text shown below keeps the notes as they were typed.
            if (update->notes->trimmed().isEmpty())
                part(QStringLiteral("clear the note of ") + name, QStringLiteral("clear its note"));
            else
                part(QStringLiteral("set the note of ") + name + QStringLiteral(" to ") + quoted(*update->notes),
                     QStringLiteral("set its note to ") + quoted(*update->notes));
        }
        if (update->placement) {
            const QString where = place(*update->placement);
            if (where.isEmpty())
                part(QStringLiteral("move ") + name + QStringLiteral(" out of its store"),
                     QStringLiteral("move it out of its store"));
            else
                part(QStringLiteral("move ") + name + QStringLiteral(" to ") + where,
                     QStringLiteral("move it to ") + where);
        }
        // An update with no field set would otherwise give an empty sentence.
        if (parts.isEmpty())
            parts << QStringLiteral("change ") + name;
        words.text = capitalised(joined(parts));
    } else if (const auto* move = dynamic_cast<const MoveToListOp*>(&op)) {
        // The item's name comes from the operation itself, so it needs no entry in the items
        // table. The target is looked up in lists directly because listName has a different
        // fallback.
        words.text = QStringLiteral("Move ") + quoted(move->name) + QStringLiteral(" to the list ") +
                     quoted(lists.value(move->targetListId, QStringLiteral("another list")));
    } else if (const auto* del = dynamic_cast<const DeleteItemOp*>(&op)) {
        words.text = QStringLiteral("Delete ") + itemName(del->itemId);
    } else if (const auto* renameList = dynamic_cast<const RenameListOp*>(&op)) {
        namesItsList = true;
        words.text = QStringLiteral("Rename the list ") + quoted(words.listName) + QStringLiteral(" to ") +
                     quoted(renameList->name);
    } else if (dynamic_cast<const DeleteListOp*>(&op)) {
        namesItsList = true;
        words.text = QStringLiteral("Delete the list ") + quoted(words.listName);
    } else if (const auto* addStore = dynamic_cast<const AddStoreOp*>(&op)) {
        words.text = QStringLiteral("Add the store ") + quoted(addStore->name);
    } else if (const auto* renameStore = dynamic_cast<const RenameStoreOp*>(&op)) {
        words.text = QStringLiteral("Rename the store ") + quoted(storeName(renameStore->storeId)) +
                     QStringLiteral(" to ") + quoted(renameStore->name);
    } else if (const auto* deleteStore = dynamic_cast<const DeleteStoreOp*>(&op)) {
        words.text = QStringLiteral("Delete the store ") + quoted(storeName(deleteStore->storeId));
    } else if (const auto* addSection = dynamic_cast<const AddSectionOp*>(&op)) {
        words.text = QStringLiteral("Add the section ") + quoted(addSection->name) + QStringLiteral(" to ") +
                     storeName(addSection->storeId);
    } else if (const auto* renameSection = dynamic_cast<const RenameSectionOp*>(&op)) {
        words.text = QStringLiteral("Rename the section ") + quoted(sectionName(renameSection->sectionId)) +
                     QStringLiteral(" to ") + quoted(renameSection->name);
    }
    words.textInList = namesItsList ? words.text : words.text + QStringLiteral(" in ") + words.listName;
    return words;
}

void OperationWords::apply(const PendingOp& op)
{
    if (const auto* add = dynamic_cast<const AddItemOp*>(&op)) {
        // Later operations refer to an unsent record by the local id derived from its client id,
        // so the name must be filed under that id for describe to find it. Stores and sections
        // below follow the same rule. Deletes and moves take no branch here, and the names they
        // concern stay in the tables.
        items.insert(localIdFor(add->clientId), add->name);
    } else if (const auto* update = dynamic_cast<const UpdateItemOp*>(&op)) {
        if (update->name)
            items.insert(update->itemId, *update->name);
    } else if (const auto* renameList = dynamic_cast<const RenameListOp*>(&op)) {
        lists.insert(renameList->listId, renameList->name);
    } else if (const auto* addStore = dynamic_cast<const AddStoreOp*>(&op)) {
        stores.insert(localIdFor(addStore->clientId), addStore->name);
    } else if (const auto* renameStore = dynamic_cast<const RenameStoreOp*>(&op)) {
        stores.insert(renameStore->storeId, renameStore->name);
    } else if (const auto* addSection = dynamic_cast<const AddSectionOp*>(&op)) {
        sections.insert(localIdFor(addSection->clientId), addSection->name);
    } else if (const auto* renameSection = dynamic_cast<const RenameSectionOp*>(&op)) {
        sections.insert(renameSection->sectionId, renameSection->name);
    }
}

std::vector<EditInWords> OperationWords::describeAll(const std::vector<const PendingOp*>& ops)
{
    // The walk changes the tables, so a second call on the same object starts from the names the
    // first one left: a rename to "Oat milk" would then read as Rename "Oat milk" to "Oat milk".
    std::vector<EditInWords> result;
    result.reserve(ops.size());
    // Set only while the operation just before the current one is an add. Its sentence is then the
    // last entry of result, which is what makes result.back() below the right one to extend.
    const AddItemOp* lastAdd = nullptr;
    for (const PendingOp* op : ops) {
        const auto* update = dynamic_cast<const UpdateItemOp*>(op);
        if (update && lastAdd && update->itemId == localIdFor(lastAdd->clientId) && onlyPlaces(*update) &&
            !result.empty()) {
            // The add and where it goes are one edit to the person who made it.
            EditInWords placed = describe(*op);
            // For an add of "Milk" placed in Dairy at Aldi, placed.text is: Move "Milk" to Dairy
            // at Aldi. Cutting the 11 characters of moved leaves " to Dairy at Aldi", which is put
            // behind: Add "Milk". A placement without a store reads "out of its store", fails the
            // prefix test and leaves the add as it is.
            const QString moved = QStringLiteral("Move ") + quoted(lastAdd->name);
            if (placed.text.startsWith(moved + QStringLiteral(" to "))) {
                EditInWords& added = result.back();
                added.text = QStringLiteral("Add ") + quoted(lastAdd->name) + placed.text.mid(moved.size());
                added.textInList = added.text + QStringLiteral(" in ") + added.listName;
            }
            // An add with no store needs no words about where it goes.
            lastAdd = nullptr;
            apply(*op);
            // The merged placement gets no entry of its own, so the result can be shorter than ops
            // and positions in the two need not match.
            continue;
        }
        lastAdd = dynamic_cast<const AddItemOp*>(op);
        result.push_back(describe(*op));
        // Must follow describe: applied first, a rename would show the new name on both sides.
        apply(*op);
    }
    return result;
}
