/*
 * Writes queued edits as JSON, reads them back, and makes the ids that mark records created on the
 * device. Each toJson starts from header or itemHeader and adds its own keys, and
 * PendingOp::decode uses the "type" string written there to pick the class to build. A type string
 * or key therefore has to change on the writing and the reading side together, or operations
 * already stored no longer decode.
 */
#include "pending_op.h"

#include "vantrel_core/platform/random_source.h"

using namespace json;

namespace {

// The hyphen belongs to the prefix: the bare id "local" does not start with it and so is not taken
// for a derived id.
const QString localPrefix = QStringLiteral("local-");

} // namespace

QString newClientId(RandomSource& random)
{
    QByteArray bytes = random.bytes(16);
    bytes.resize(16, '\0');
    return QString::fromLatin1(bytes.toHex());
}

QString localIdFor(const QString& clientId)
{
    // The local id is computed from the client id rather than stored, so the same add gives the
    // same id each time. ProjectedItems::patch relies on this to match an add to its item.
    return localPrefix + clientId;
}

bool isLocalId(const QString& id)
{
    return id.startsWith(localPrefix);
}

Json PendingOp::header(const char* type) const
{
    Json json = Json::object();
    json["type"] = type;
    json["at"] = fromString(at.toIso());
    json["listId"] = fromString(listId);
    return json;
}

Json ItemOp::itemHeader(const char* type) const
{
    // Builds on header, so the common keys come first and the subclasses add only what is their
    // own.
    Json json = header(type);
    json["itemId"] = fromString(itemId);
    json["baseVersion"] = baseVersion;
    return json;
}

Json UpdateItemOp::toJson() const
{
    Json json = itemHeader("update");
    json["name"] = fromString(name);
    json["notes"] = fromString(notes);
    // The condition tests whether a value is present, not what it is: unchecking an item writes
    // false, while leaving the mark alone writes null.
    json["checked"] = checked ? Json(*checked) : Json(nullptr);
    // The key is left out when the placement is unchanged. decode tests for the key itself,
    // because a placement that is present may have no store and no section.
    if (placement)
        json["placement"] = placement->toJson();
    return json;
}

Json MoveToListOp::toJson() const
{
    Json json = itemHeader("moveToList");
    json["targetListId"] = fromString(targetListId);
    json["name"] = fromString(name);
    json["notes"] = fromString(notes);
    return json;
}

Json DeleteItemOp::toJson() const
{
    return itemHeader("delete");
}

Json RenameListOp::toJson() const
{
    // A ListOp has no item id, so this starts from header and adds baseVersion itself.
    Json json = header("renameList");
    json["baseVersion"] = baseVersion;
    json["name"] = fromString(name);
    return json;
}

Json DeleteListOp::toJson() const
{
    Json json = header("deleteList");
    json["baseVersion"] = baseVersion;
    return json;
}

Json AddItemOp::toJson() const
{
    Json json = header("add");
    // An add carries no baseVersion, since the record it creates has no version yet; the client id
    // identifies it instead.
    json["clientId"] = fromString(clientId);
    json["name"] = fromString(name);
    return json;
}

Json AddStoreOp::toJson() const
{
    Json json = header("addStore");
    json["clientId"] = fromString(clientId);
    json["name"] = fromString(name);
    return json;
}

Json RenameStoreOp::toJson() const
{
    Json json = header("renameStore");
    json["storeId"] = fromString(storeId);
    json["baseVersion"] = baseVersion;
    json["name"] = fromString(name);
    return json;
}

Json DeleteStoreOp::toJson() const
{
    Json json = header("deleteStore");
    json["storeId"] = fromString(storeId);
    json["baseVersion"] = baseVersion;
    return json;
}

Json AddSectionOp::toJson() const
{
    Json json = header("addSection");
    json["clientId"] = fromString(clientId);
    json["storeId"] = fromString(storeId);
    json["name"] = fromString(name);
    return json;
}

Json RenameSectionOp::toJson() const
{
    Json json = header("renameSection");
    json["sectionId"] = fromString(sectionId);
    json["baseVersion"] = baseVersion;
    json["name"] = fromString(name);
    return json;
}

PendingOpPtr PendingOp::decode(const Json& map, UtcTime now)
{
    requireObject(map, "an outbox operation");
    // Both keys are read before the type is examined, so a missing listId throws whatever the type
    // is. In the calls below the order in which arguments are read is unspecified, so with several
    // bad keys any one of them may be the one reported.
    const QString type = requireString(map, "type");
    const QString listId = requireString(map, "listId");

    if (type == u"add")
        return std::make_unique<AddItemOp>(listId, now, requireString(map, "clientId"), requireString(map, "name"));
    if (type == u"update") {
        // The constructor takes only what identifies the item; the optional changes are filled in
        // afterwards and stay none where the JSON has no value.
        auto op = std::make_unique<UpdateItemOp>(listId, now, requireString(map, "itemId"),
                                                 requireInt(map, "baseVersion"));
        op->name = optionalString(map, "name");
        op->notes = optionalString(map, "notes");
        op->checked = optionalBool(map, "checked");
        // A key holding null still counts as present and goes to ItemPlacement::fromJson; only a
        // missing key leaves the placement unchanged.
        if (map.contains("placement"))
            op->placement = ItemPlacement::fromJson(map.at("placement"));
        return op;
    }
    if (type == u"moveToList")
        return std::make_unique<MoveToListOp>(listId, now, requireString(map, "itemId"),
                                              requireInt(map, "baseVersion"), requireString(map, "targetListId"),
                                              requireString(map, "name"), optionalString(map, "notes"));
    if (type == u"delete")
        return std::make_unique<DeleteItemOp>(listId, now, requireString(map, "itemId"),
                                              requireInt(map, "baseVersion"));
    if (type == u"renameList")
        return std::make_unique<RenameListOp>(listId, now, requireInt(map, "baseVersion"), requireString(map, "name"));
    if (type == u"deleteList")
        return std::make_unique<DeleteListOp>(listId, now, requireInt(map, "baseVersion"));
    if (type == u"addStore")
        return std::make_unique<AddStoreOp>(listId, now, requireString(map, "clientId"), requireString(map, "name"));
    if (type == u"renameStore")
        return std::make_unique<RenameStoreOp>(listId, now, requireString(map, "storeId"),
                                               requireInt(map, "baseVersion"), requireString(map, "name"));
    if (type == u"deleteStore")
        return std::make_unique<DeleteStoreOp>(listId, now, requireString(map, "storeId"),
                                               requireInt(map, "baseVersion"));
    if (type == u"addSection")
        return std::make_unique<AddSectionOp>(listId, now, requireString(map, "clientId"),
                                              requireString(map, "storeId"), requireString(map, "name"));
    if (type == u"renameSection")
        return std::make_unique<RenameSectionOp>(listId, now, requireString(map, "sectionId"),
                                                 requireInt(map, "baseVersion"), requireString(map, "name"));
    // Type strings are compared exactly, including case, so "movetolist" ends here too.
    throw FormatError("Unknown outbox op type: " + toStd(type));
}
