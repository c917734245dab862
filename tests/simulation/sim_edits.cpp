/*
 * Draws a list the engine shows, an item, a store and a section from it, and then a command
 * number, and runs that command on the engine. All draws come from the caller's generator, so the
 * same generator state and the same engine data lead to the same edit. The outbox is turned into
 * text before and after the command, and only a changed text makes the command's name the result.
 * A branch that finds nothing to work on therefore needs no handling of its own.
 */
#include "sim_edits.h"

#include "vantrel_pantrix/features/offline/offline_sync.h"

#include <array>

namespace {

// The pools are small, so devices often choose the same name for different things.
const std::array<const char*, 12> itemNames = {"Milk", "Eggs", "Bread", "Apples", "Rice", "Tea",
                                                "Soap", "Cheese", "Pasta", "Butter", "Salt", "Lemons"};
const std::array<const char*, 6> storeNames = {"Market", "Corner", "Baker", "Grocery", "Kiosk", "Deli"};
// "Dairy" and "dairy" differ only in case, so one store can be asked for both spellings.
const std::array<const char*, 6> sectionNames = {"Dairy", "Produce", "Bakery", "Frozen", "Household", "dairy"};
const std::array<const char*, 5> listNames = {"Week", "Party", "Camping", "Home", "Office"};

// Draws from the caller's generator by reference: each draw moves that generator on, so adding or
// reordering draws changes the rest of a seed's run.
class Picker {
public:
    explicit Picker(std::mt19937_64& random) : m_random(random) {}
    // Gives 0 to n - 1. For n of 0 or less it gives 0 without using up a draw.
    int below(int n) { return n <= 0 ? 0 : int(m_random() % quint64(n)); }
    bool chance(int percent) { return below(100) < percent; }
    // `values` must not be empty: the index would be 0 with no element there. The result refers
    // into the vector and lives no longer than it.
    template <typename T>
    const T& of(const std::vector<T>& values) { return values[size_t(below(int(values.size())))]; }
    template <size_t N>
    QString name(const std::array<const char*, N>& names)
    {
        QString text = QString::fromLatin1(names[size_t(below(int(N)))]);
        if (chance(10))
            text = QStringLiteral("  ") + text + u' '; // commands trim names
        return text;
    }

private:
    std::mt19937_64& m_random;
};

// One line of JSON per pending operation. Comparing this text also notices an operation that was
// changed in place, which a comparison of counts would miss.
QString outboxText(const OfflineSync& engine)
{
    QString text;
    for (const PendingOp* op : engine.outbox().all())
        text += QString::fromStdString(op->toJson().dump()) + u'\n';
    return text;
}

} // namespace

QString makeRandomEdit(OfflineSync& engine, std::mt19937_64& random)
{
    Picker pick(random);
    // A copy, as are the items and stores below, so the references picked from them stay valid
    // while a command changes the engine's own data.
    const auto lists = engine.lists();
    if (lists.empty())
        return {};
    const ShoppingList& list = pick.of(lists);
    const QString listId = list.id;
    const auto items = engine.itemsFor(listId);
    const auto stores = engine.storesFor(listId);
    const auto sections = engine.sectionsFor(listId);
    // Has to be taken before the command runs, as the result depends on the comparison at the end.
    const QString before = outboxText(engine);

    // Set in a branch even when its command was skipped; the comparison at the end then drops the
    // name.
    QString what;
    // One number per case, 0 to 21. Adding an item holds three of them, so it comes up in 3 of 22
    // draws.
    int kind = pick.below(22);
    // Kinds 3 to 13 read or dereference the item, so a list without items gets an add instead.
    // Kinds from 14 on do without one.
    if (items.empty() && kind < 14)
        kind = 0;
    if (items.size() > 30 && kind < 3)
        kind = 7; // keep lists short: delete instead of adding
    const ListItem* item = items.empty() ? nullptr : &pick.of(items);
    const Store* store = stores.empty() ? nullptr : &pick.of(stores);
    // Only sections of the picked store, so a section never goes to a command together with a
    // store it doesn't belong to.
    std::vector<Section> storeSections;
    if (store) {
        for (const auto& section : sections) {
            if (section.storeId == store->id)
                storeSections.push_back(section);
        }
    }
    const Section* section = storeSections.empty() ? nullptr : &pick.of(storeSections);
    // Lists keep few stores, except one near the service's limit, where devices
    // adding stores at the same time meet it.
    const bool addsStores = stores.size() < 12 || stores.size() >= 95;

    switch (kind) {
    case 0:
    case 1:
    case 2: {
        std::optional<QString> sectionName;
        std::optional<QString> storeId;
        if (pick.chance(50))
            sectionName = pick.name(sectionNames);
        if (store && pick.chance(50))
            storeId = store->id;
        engine.addItem(listId, pick.name(itemNames), sectionName, storeId);
        what = QStringLiteral("addItem");
        break;
    }
    case 3:
        engine.renameItem(listId, *item, pick.name(itemNames));
        what = QStringLiteral("renameItem");
        break;
    case 4: {
        // Three forms with equal odds: no value, blanks only, or one of five short texts, so the
        // same note is often set again.
        std::optional<QString> notes;
        const int form = pick.below(3);
        if (form == 1)
            notes = QStringLiteral("  ");
        else if (form == 2)
            notes = QStringLiteral("note %1").arg(pick.below(5));
        engine.setNotes(listId, *item, notes);
        what = QStringLiteral("setNotes");
        break;
    }
    case 5:
    case 6:
        engine.setChecked(listId, *item, !item->checked);
        what = QStringLiteral("setChecked");
        break;
    case 7:
        engine.deleteItem(listId, *item);
        what = QStringLiteral("deleteItem");
        break;
    case 8: {
        std::optional<QString> storeId;
        std::optional<QString> sectionId;
        if (store)
            storeId = store->id;
        if (section && pick.chance(60))
            sectionId = section->id;
        engine.moveItem(listId, *item, storeId, sectionId, pick.chance(20));
        what = QStringLiteral("moveItem");
        break;
    }
    case 9: {
        if (lists.size() < 2)
            break;
        // The draw may hit the list the item is already on; no command runs then.
        const ShoppingList& target = pick.of(lists);
        if (target.id != listId)
            engine.moveItemToList(listId, *item, target.id);
        what = QStringLiteral("moveItemToList");
        break;
    }
    case 10:
        if (store)
            engine.moveItemToNewSection(listId, *item, store->id);
        what = QStringLiteral("moveItemToNewSection");
        break;
    case 11:
        if (addsStores)
            engine.moveItemToNewStore(listId, *item);
        what = QStringLiteral("moveItemToNewStore");
        break;
    case 12: {
        std::optional<QString> sectionName;
        std::optional<QString> storeId;
        if (store)
            storeId = store->id;
        if (pick.chance(60))
            sectionName = pick.name(sectionNames);
        engine.restoreItemPlacement(listId, *item, sectionName, storeId);
        what = QStringLiteral("restoreItemPlacement");
        break;
    }
    case 13: {
        // Items without a store. There may be none, and the command is then called with an empty
        // vector.
        std::vector<ListItem> unplaced;
        for (const auto& i : items) {
            if (!i.storeId)
                unplaced.push_back(i);
        }
        engine.nameUnknownStore(listId, unplaced, pick.name(storeNames));
        what = QStringLiteral("nameUnknownStore");
        break;
    }
    case 14: {
        if (!store)
            break;
        std::vector<ListItem> unsectioned;
        for (const auto& i : items) {
            if (i.storeId == store->id && !i.sectionId)
                unsectioned.push_back(i);
        }
        engine.sectionUnsectionedItems(listId, store->id, unsectioned, pick.name(sectionNames));
        what = QStringLiteral("sectionUnsectionedItems");
        break;
    }
    case 15:
        if (addsStores)
            engine.createStore(listId, pick.name(storeNames));
        what = QStringLiteral("createStore");
        break;
    case 16:
        if (store)
            engine.renameStore(listId, *store, pick.name(storeNames));
        what = QStringLiteral("renameStore");
        break;
    case 17:
        if (store && pick.chance(50))
            engine.deleteStore(listId, *store);
        what = QStringLiteral("deleteStore");
        break;
    case 18:
        if (section)
            engine.renameSection(listId, *section, pick.name(sectionNames));
        what = QStringLiteral("renameSection");
        break;
    case 19:
    case 20:
        // Only owners are offered renaming and deleting a list.
        if (list.role == QStringLiteral("owner"))
            engine.renameList(list, pick.name(listNames));
        what = QStringLiteral("renameList");
        break;
    case 21:
        // A list is deleted only while another is shown, so this edit alone never takes a device's
        // last one.
        if (list.role == QStringLiteral("owner") && lists.size() > 1 && pick.chance(30))
            engine.deleteList(list);
        what = QStringLiteral("deleteList");
        break;
    }
    // An unchanged outbox counts as no edit, even if a command did run.
    if (outboxText(engine) == before)
        return {};
    return what;
}
