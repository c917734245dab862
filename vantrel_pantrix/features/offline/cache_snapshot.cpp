#include "cache_snapshot.h"

using namespace json;

namespace {

template <typename T>
Json mapToJson(const ListMap<T>& map)
{
    Json json = Json::object();
    for (const auto& [listId, records] : map) {
        Json array = Json::array();
        for (const auto& record : records)
            array.push_back(record.toJson());
        json[toStd(listId)] = std::move(array);
    }
    return json;
}

template <typename T>
ListMap<T> mapFromJson(const Json& json, const char* key, bool required)
{
    ListMap<T> map;
    if (!required && (!json.contains(key) || json.at(key).is_null()))
        return map;
    for (const auto& [listId, records] : requireObjectAt(json, key).items()) {
        if (!records.is_array())
            throw JsonTypeError(std::string("JSON key \"") + key + "\": expected arrays of records");
        std::vector<T> out;
        out.reserve(records.size());
        for (const auto& record : records)
            out.push_back(T::fromJson(record));
        map.insertOrAssign(toQString(listId), std::move(out));
    }
    return map;
}

} // namespace

Json CacheSnapshot::toJson() const
{
    Json json = Json::object();
    json["version"] = 1;
    json["owner"] = fromString(owner);
    Json listArray = Json::array();
    for (const auto& list : lists)
        listArray.push_back(list.toJson());
    json["lists"] = std::move(listArray);
    json["items"] = mapToJson(items);
    json["stores"] = mapToJson(stores);
    json["sections"] = mapToJson(sections);
    Json opArray = Json::array();
    for (const auto& op : ops)
        opArray.push_back(op->toJson());
    json["ops"] = std::move(opArray);
    return json;
}

QString CacheSnapshot::encode() const
{
    return toQString(toJson().dump());
}

CacheSnapshot CacheSnapshot::fromJson(const Json& json, UtcTime now)
{
    requireObject(json, "a cache snapshot");
    CacheSnapshot snapshot;
    snapshot.owner = optionalString(json, "owner");
    for (const auto& list : requireArray(json, "lists"))
        snapshot.lists.push_back(ShoppingList::fromJson(list));
    snapshot.items = mapFromJson<ListItem>(json, "items", true);
    snapshot.stores = mapFromJson<Store>(json, "stores", false);
    snapshot.sections = mapFromJson<Section>(json, "sections", false);
    for (const auto& opJson : requireArray(json, "ops")) {
        PendingOpPtr op = PendingOp::decode(opJson, now);
        if (const auto at = optionalTime(opJson, "at"))
            op->at = *at;
        snapshot.ops.push_back(std::move(op));
    }
    return snapshot;
}

CacheSnapshot CacheSnapshot::decode(const QString& text, UtcTime now)
{
    const Json json = Json::parse(toStd(text), nullptr, false);
    if (json.is_discarded())
        throw FormatError("cache snapshot is not valid JSON");
    return fromJson(json, now);
}
