/*
 * Converts the records of the lists feature to and from JSON and holds the small rules on their
 * values. Reading first checks that the value is an object, then takes each field through a
 * required or an optional reader, so a record is built in one step or not at all. Notes pass
 * through normalizeNotes both when read and when changed, which keeps blank notes out of items
 * made these ways.
 */
#include "models.h"

using namespace json;

std::optional<QString> normalizeNotes(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // "  two bags " becomes "two bags", while three spaces become none.
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// "42" gives 42 and "-7" gives -7; "local-1", an empty id and a lone "+" give 0. Different ids can
// therefore share a key, so equal keys do not mean equal ids.
qint64 idOrderKey(const QString& id)
{
    qsizetype start = 0;
    if (!id.isEmpty() && (id[0] == u'+' || id[0] == u'-'))
        start = 1;
    if (start >= id.size())
        return 0;
    // Checked by hand because toLongLong also accepts surrounding whitespace, which must not count
    // as a numeric id.
    for (qsizetype i = start; i < id.size(); ++i) {
        if (id[i] < u'0' || id[i] > u'9')
            return 0;
    }
    bool ok = false;
    const qint64 value = id.toLongLong(&ok);
    // Digits beyond the range of qint64 fail the conversion and also give 0.
    return ok ? value : 0;
}

// The cache snapshot's Writer repeats these keys in this order by hand, as it does for items,
// stores and sections, so a change to one needs the same change in the other.
Json ShoppingList::toJson() const
{
    Json json = Json::object();
    json["id"] = fromString(id);
    json["name"] = fromString(name);
    json["role"] = fromString(role);
    json["version"] = version;
    return json;
}

ShoppingList ShoppingList::fromJson(const Json& json)
{
    requireObject(json, "a list");
    return ShoppingList{
        .id = requireString(json, "id"),
        .name = requireString(json, "name"),
        .role = requireString(json, "role"),
        .version = optionalInt(json, "version").value_or(0),
    };
}

Json ItemPlacement::toJson() const
{
    Json json = Json::object();
    json["storeId"] = fromString(storeId);
    json["sectionId"] = fromString(sectionId);
    return json;
}

// Null means no placement at all, whereas an object without either id is a placement with no store
// and no section.
std::optional<ItemPlacement> ItemPlacement::fromJson(const Json& json)
{
    if (json.is_null())
        return std::nullopt;
    requireObject(json, "a placement");
    return ItemPlacement{
        .storeId = optionalString(json, "storeId"),
        .sectionId = optionalString(json, "sectionId"),
    };
}

ListItem ListItem::copyWith(const Changes& changes) const
{
    ListItem next = *this;
    if (changes.name)
        next.name = *changes.name;
    // Blank notes clear the old ones; notes left out of the changes keep them.
    if (changes.notes)
        next.notes = normalizeNotes(changes.notes);
    // A checkedAt in the changes counts only when checked is set to true as well. The given time
    // wins, then the item's earlier time, then now: an item checked at 10:00 and checked again
    // without a time keeps 10:00.
    if (changes.checked) {
        next.checked = *changes.checked;
        if (*changes.checked)
            next.checkedAt = changes.checkedAt ? changes.checkedAt
                             : checkedAt       ? checkedAt
                                               : std::optional<UtcTime>(UtcTime::systemNow());
        else
            next.checkedAt = std::nullopt;
    }
    // Taken over even when none, so a caller that wants to keep the old time must pass it.
    next.updatedAt = changes.updatedAt;
    return next;
}

Json ListItem::toJson() const
{
    Json json = Json::object();
    json["id"] = fromString(id);
    json["listId"] = fromString(listId);
    json["name"] = fromString(name);
    json["notes"] = fromString(notes);
    json["checked"] = checked;
    json["version"] = version;
    json["checkedAt"] = fromTime(checkedAt);
    json["updatedAt"] = fromTime(updatedAt);
    json["storeId"] = fromString(storeId);
    json["sectionId"] = fromString(sectionId);
    return json;
}

// Unlike lists, stores and sections, an item must carry its version.
ListItem ListItem::fromJson(const Json& json)
{
    requireObject(json, "an item");
    return ListItem{
        .id = requireString(json, "id"),
        .listId = requireString(json, "listId"),
        .name = requireString(json, "name"),
        .notes = normalizeNotes(optionalString(json, "notes")),
        .checked = requireBool(json, "checked"),
        .version = requireInt(json, "version"),
        .checkedAt = optionalTime(json, "checkedAt"),
        .updatedAt = optionalTime(json, "updatedAt"),
        .storeId = optionalString(json, "storeId"),
        .sectionId = optionalString(json, "sectionId"),
    };
}

Json Store::toJson() const
{
    Json json = Json::object();
    json["id"] = fromString(id);
    json["name"] = fromString(name);
    json["version"] = version;
    json["listId"] = fromString(listId);
    return json;
}

Store Store::fromJson(const Json& json)
{
    requireObject(json, "a store");
    return Store{
        .id = requireString(json, "id"),
        .name = requireString(json, "name"),
        .version = optionalInt(json, "version").value_or(0),
        .listId = optionalString(json, "listId"),
    };
}

Json Section::toJson() const
{
    Json json = Json::object();
    json["id"] = fromString(id);
    json["storeId"] = fromString(storeId);
    json["name"] = fromString(name);
    json["version"] = version;
    json["listId"] = fromString(listId);
    return json;
}

// The storeId is required, while the listId may be missing.
Section Section::fromJson(const Json& json)
{
    requireObject(json, "a section");
    return Section{
        .id = requireString(json, "id"),
        .storeId = requireString(json, "storeId"),
        .name = requireString(json, "name"),
        .version = optionalInt(json, "version").value_or(0),
        .listId = optionalString(json, "listId"),
    };
}

ListMember ListMember::fromJson(const Json& json)
{
    requireObject(json, "a member");
    return ListMember{
        .userId = requireString(json, "userId"),
        .email = requireString(json, "email"),
        .role = requireString(json, "role"),
        .displayName = optionalString(json, "displayName"),
    };
}

Json CheckedPlace::toJson() const
{
    Json json = Json::object();
    json["name"] = fromString(name);
    json["storeId"] = fromString(storeId);
    json["sectionName"] = fromString(sectionName);
    return json;
}
