/*
 * Copies an engine's lists into records held by name, writes them as JSON and reads such a file
 * back. of() uses ids only to resolve which store and section an item belongs to, then drops them,
 * so in the file these links exist only as names. toFile() wraps toJson(), and fromFile() rebuilds
 * the same records, checking the shape of each level before it reads the level's fields.
 */
#include "vantrel_pantrix/features/transfer/account_backup.h"

#include "vantrel_pantrix/features/offline/offline_sync.h"

#include <QHash>

AccountBackup AccountBackup::of(const OfflineSync& engine)
{
    AccountBackup backup;
    for (const ShoppingList& list : engine.lists()) {
        ListEntry entry;
        entry.name = list.name;
        QHash<QString, QString> storeNames;
        // Holds positions rather than pointers, because push_back may move the entries of
        // entry.stores while the loop below is filling it.
        QHash<QString, qsizetype> storeIndex;
        for (const Store& store : engine.storesFor(list.id)) {
            storeNames.insert(store.id, store.name);
            storeIndex.insert(store.id, qsizetype(entry.stores.size()));
            entry.stores.push_back({store.name, {}});
        }
        QHash<QString, QString> sectionNames;
        for (const Section& section : engine.sectionsFor(list.id)) {
            // A section whose store is not among this list's stores has no entry to go under.
            // Skipping it here also keeps it out of sectionNames, so an item that refers to it is
            // exported without a section.
            if (!storeIndex.contains(section.storeId))
                continue;
            sectionNames.insert(section.id, section.name);
            entry.stores[size_t(storeIndex.value(section.storeId))].sections << section.name;
        }
        for (const ListItem& item : engine.itemsFor(list.id)) {
            ItemEntry i;
            i.name = item.name;
            i.notes = item.notes;
            // The section is looked up only once the store is found: an item with no store, or
            // with an unknown store id, is exported with neither name.
            if (item.storeId && storeNames.contains(*item.storeId)) {
                i.store = storeNames.value(*item.storeId);
                if (item.sectionId && sectionNames.contains(*item.sectionId))
                    i.section = sectionNames.value(*item.sectionId);
            }
            i.checked = item.checked;
            // Keeps a time only beside a set flag, so an unchecked item that still carries an old
            // time is exported without it.
            i.checkedAt = item.checked ? item.checkedAt : std::nullopt;
            entry.items.push_back(std::move(i));
        }
        backup.lists.push_back(std::move(entry));
    }
    return backup;
}

Json AccountBackup::toJson(UtcTime exportedAt) const
{
    Json lists = Json::array();
    // The local array hides the member of the same name, hence this->.
    for (const ListEntry& list : this->lists) {
        Json stores = Json::array();
        for (const StoreEntry& store : list.stores) {
            Json sections = Json::array();
            for (const QString& section : store.sections)
                sections.push_back(json::toStd(section));
            // Each inner pair starts with a string, which makes the JSON library build an object
            // here and not an array of arrays.
            stores.push_back({{"name", json::toStd(store.name)}, {"sections", std::move(sections)}});
        }
        Json items = Json::array();
        for (const ItemEntry& item : list.items)
            items.push_back({{"name", json::toStd(item.name)},
                             {"notes", json::fromString(item.notes)},
                             {"store", json::fromString(item.store)},
                             {"section", json::fromString(item.section)},
                             {"checked", item.checked},
                             {"checkedAt", json::fromTime(item.checkedAt)}});
        lists.push_back({{"name", json::toStd(list.name)}, {"stores", std::move(stores)}, {"items", std::move(items)}});
    }
    return Json{{"format", formatName},
                {"version", formatVersion},
                {"exportedAt", json::fromTime(exportedAt)},
                {"lists", std::move(lists)}};
}

QByteArray AccountBackup::toFile(UtcTime exportedAt) const
{
    return QByteArray::fromStdString(toJson(exportedAt).dump(2)) + '\n';
}

AccountBackup AccountBackup::fromFile(const QByteArray& bytes)
{
    // The last argument turns parse exceptions off: broken syntax comes back as a discarded value,
    // which becomes a FormatError below.
    const Json root = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (root.is_discarded())
        throw FormatError("The file is not JSON.");
    json::requireObject(root, "an account export");
    // Tested before the version, so that some other program's JSON is reported as foreign and not
    // as coming from a newer app.
    if (json::requireString(root, "format") != QLatin1String(formatName))
        throw FormatError("The file is not a list export of this app.");
    // Only a higher number is refused: with formatVersion at 1, a file marked 2 throws and one
    // marked 1 is read.
    if (json::requireInt(root, "version") > formatVersion)
        throw FormatError("The file comes from a newer version of the app.");
    AccountBackup backup;
    for (const Json& list : json::requireArray(root, "lists")) {
        json::requireObject(list, "a list");
        ListEntry entry;
        entry.name = json::requireString(list, "name");
        for (const Json& store : json::requireArray(list, "stores")) {
            json::requireObject(store, "a store");
            StoreEntry s{json::requireString(store, "name"), {}};
            for (const Json& section : json::requireArray(store, "sections")) {
                // Sections are bare strings, not objects with fields, so the type is tested by
                // hand; get() on another type would throw the library's own exception instead of
                // JsonTypeError.
                if (!section.is_string())
                    throw JsonTypeError("A section name is not a text.");
                s.sections << json::toQString(section.get<std::string>());
            }
            entry.stores.push_back(std::move(s));
        }
        for (const Json& item : json::requireArray(list, "items")) {
            json::requireObject(item, "an item");
            ItemEntry i;
            i.name = json::requireString(item, "name");
            i.notes = json::optionalString(item, "notes");
            // The store and section names are not compared with the stores read above;
            // importBackup() matches the store name when it files the item.
            i.store = json::optionalString(item, "store");
            i.section = json::optionalString(item, "section");
            // A missing flag counts as unchecked.
            i.checked = json::optionalBool(item, "checked").value_or(false);
            i.checkedAt = json::optionalTime(item, "checkedAt");
            entry.items.push_back(std::move(i));
        }
        backup.lists.push_back(std::move(entry));
    }
    return backup;
}
