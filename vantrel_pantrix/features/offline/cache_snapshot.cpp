/*
 * Saves and restores the offline cache as one JSON text. There are two ways out, toJson building a
 * document and encode writing the text directly through Writer, and they must stay alike in keys,
 * order and escaping. The way back is decode, which parses the text and passes it to fromJson,
 * where each record type reads itself. Lists and ops are plain arrays, while items, stores and
 * sections are objects that map a list id to an array of records. Wrong input ends in an
 * exception, so no half-filled snapshot is returned.
 */
#include "cache_snapshot.h"

#include "vantrel_core/platform/json_parse.h"

using namespace json;

namespace {

// A list id without records is still written, with an empty array, so the entry survives a round
// trip.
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

// With required false, a missing or null key gives an empty map; otherwise the key goes straight
// to the reader that demands an object.
template <typename T>
ListMap<T> mapFromJson(const Json& json, const char* key, bool required)
{
    ListMap<T> map;
    if (!required && (!json.contains(key) || json.at(key).is_null()))
        return map;
    for (const auto& [listId, records] : requireObjectAt(json, key).items()) {
        // Without this test a null in place of the array would pass as an empty one, since
        // iterating it yields nothing.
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
    // None leaves the key out and an empty vector writes an empty array, so the two stay distinct
    // when read back.
    if (ownerLocalIds) {
        Json ids = Json::array();
        for (const auto& id : *ownerLocalIds)
            ids.push_back(toStd(id));
        json["ownerLocalIds"] = std::move(ids);
    }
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

namespace {

/// Writes the snapshot's compact JSON text straight into a buffer, byte for byte
/// what `toJson().dump()` gives, without building the document first.
class Writer {
public:
    std::string out;

    void raw(const char* text) { out += text; }
    // The name is written without escaping, so it has to be a plain literal.
    void key(const char* name)
    {
        out += '"';
        out += name;
        out += "\":";
    }
    // Escapes quotes, backslashes and control characters; other bytes, including the parts of
    // multi-byte UTF-8 characters, go out unchanged.
    void string(const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        out += '"';
        for (const char c : utf8) {
            // A plain char may be signed, which would make bytes from 0x80 up negative and send
            // them into the control character branch.
            const auto u = static_cast<unsigned char>(c);
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (u < 0x20) {
                    static const char hex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[u >> 4];
                    out += hex[u & 0xf];
                } else {
                    out += c;
                }
            }
        }
        out += '"';
    }
    void string(const std::optional<QString>& text)
    {
        if (text)
            string(*text);
        else
            out += "null";
    }
    void time(const std::optional<UtcTime>& at)
    {
        if (at)
            string(at->toIso());
        else
            out += "null";
    }
    void integer(qint64 value) { out += std::to_string(value); }

    // The record overloads write only the fields, in the order of the type's toJson; array adds
    // the braces. A new field belongs in both places.
    void record(const ShoppingList& l)
    {
        key("id"); string(l.id); raw(",");
        key("name"); string(l.name); raw(",");
        key("role"); string(l.role); raw(",");
        key("version"); integer(l.version);
    }
    void record(const ListItem& i)
    {
        key("id"); string(i.id); raw(",");
        key("listId"); string(i.listId); raw(",");
        key("name"); string(i.name); raw(",");
        key("notes"); string(i.notes); raw(",");
        key("checked"); raw(i.checked ? "true," : "false,");
        key("version"); integer(i.version); raw(",");
        key("checkedAt"); time(i.checkedAt); raw(",");
        key("updatedAt"); time(i.updatedAt); raw(",");
        key("storeId"); string(i.storeId); raw(",");
        key("sectionId"); string(i.sectionId);
    }
    void record(const Store& s)
    {
        key("id"); string(s.id); raw(",");
        key("name"); string(s.name); raw(",");
        key("version"); integer(s.version); raw(",");
        key("listId"); string(s.listId);
    }
    void record(const Section& s)
    {
        key("id"); string(s.id); raw(",");
        key("storeId"); string(s.storeId); raw(",");
        key("name"); string(s.name); raw(",");
        key("version"); integer(s.version); raw(",");
        key("listId"); string(s.listId);
    }
    // The element type picks the record overload, so a type without one does not compile. The
    // comma goes before each element but the first, and an empty vector gives [].
    template <typename T>
    void array(const std::vector<T>& records)
    {
        out += '[';
        bool first = true;
        for (const auto& r : records) {
            if (!first)
                out += ',';
            first = false;
            out += '{';
            record(r);
            out += '}';
        }
        out += ']';
    }
    // The list ids are data and go through string for escaping, unlike the fixed names given to
    // key.
    template <typename T>
    void map(const ListMap<T>& map)
    {
        out += '{';
        bool first = true;
        for (const auto& [listId, records] : map) {
            if (!first)
                out += ',';
            first = false;
            string(listId);
            out += ':';
            array(records);
        }
        out += '}';
    }
};

} // namespace

QString CacheSnapshot::encode() const
{
    Writer w;
    size_t records = lists.size() + ops.size();
    for (const auto& [listId, list] : items)
        records += list.size();
    // An estimate to avoid repeated growth, not a limit: 2 lists, 1 op and 7 items make 10 records
    // and reserve 2656 bytes. Stores and sections are not counted, and the string grows if needed.
    w.out.reserve(256 + 240 * records);
    w.raw("{");
    w.key("version"); w.raw("1,");
    w.key("owner"); w.string(owner); w.raw(",");
    // The optional part brings its own trailing comma, so the text is well formed with or without
    // it.
    if (ownerLocalIds) {
        w.key("ownerLocalIds"); w.raw("[");
        for (size_t i = 0; i < ownerLocalIds->size(); ++i) {
            if (i > 0)
                w.raw(",");
            w.string((*ownerLocalIds)[i]);
        }
        w.raw("],");
    }
    w.key("lists"); w.array(lists); w.raw(",");
    w.key("items"); w.map(items); w.raw(",");
    w.key("stores"); w.map(stores); w.raw(",");
    w.key("sections"); w.map(sections); w.raw(",");
    w.key("ops"); w.raw("[");
    bool first = true;
    for (const auto& op : ops) {
        if (!first)
            w.raw(",");
        first = false;
        // Ops are held by pointer and have no record overload, so each builds its own small
        // document and dumps it.
        w.out += op->toJson().dump();
    }
    w.raw("]}");
    return toQString(w.out);
}

// Lists, items and ops must be present, while stores and sections may be missing. The given time
// is passed on to the decoding of the ops.
CacheSnapshot CacheSnapshot::fromJson(const Json& json, UtcTime now)
{
    requireObject(json, "a cache snapshot");
    CacheSnapshot snapshot;
    snapshot.owner = optionalString(json, "owner");
    // A missing key and a null both give none, which differs from an empty array.
    if (has(json, "ownerLocalIds") && !json.at("ownerLocalIds").is_null()) {
        std::vector<QString> ids;
        for (const auto& id : requireArray(json, "ownerLocalIds")) {
            if (!id.is_string())
                throw JsonTypeError("JSON key \"ownerLocalIds\": expected strings");
            ids.push_back(toQString(id.get<std::string>()));
        }
        snapshot.ownerLocalIds = std::move(ids);
    }
    for (const auto& list : requireArray(json, "lists"))
        snapshot.lists.push_back(ShoppingList::fromJson(list));
    snapshot.items = mapFromJson<ListItem>(json, "items", true);
    snapshot.stores = mapFromJson<Store>(json, "stores", false);
    snapshot.sections = mapFromJson<Section>(json, "sections", false);
    for (const auto& opJson : requireArray(json, "ops")) {
        PendingOpPtr op = PendingOp::decode(opJson, now);
        // A saved time replaces the one the op got from decode; without it the decoded value
        // stays.
        if (const auto at = optionalTime(opJson, "at"))
            op->at = *at;
        // Ops are appended in the order of the array, so the saved sequence is kept.
        snapshot.ops.push_back(std::move(op));
    }
    return snapshot;
}

// Text that does not parse throws FormatError here, while valid JSON of the wrong shape fails
// later, in fromJson.
CacheSnapshot CacheSnapshot::decode(const QString& text, UtcTime now)
{
    const Json json = parseOrDiscarded(toStd(text));
    if (json.is_discarded())
        throw FormatError("cache snapshot is not valid JSON");
    return fromJson(json, now);
}
