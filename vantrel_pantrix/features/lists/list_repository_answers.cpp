/*
 * Checks and decodes the sync and live-updates answers. Decoding goes from the outside in, and the
 * first value of the wrong shape ends it with an exception, so a caller gets a whole result or
 * none.
 */
#include "list_repository_answers.h"

const Json& answerValue(const std::optional<Json>& answer, const char* what)
{
    if (!answer)
        throw JsonTypeError(std::string("expected ") + what + ", got an empty answer");
    // A reference into the caller's optional, which must outlive its use.
    return *answer;
}

RemovedEntity RemovedEntity::fromJson(const Json& value)
{
    json::requireObject(value, "a removal");
    return RemovedEntity{
        .kind = json::requireString(value, "kind"),
        .id = json::requireString(value, "id"),
        .listId = json::optionalString(value, "listId"),
    };
}

ChangesWaited ChangesWaited::fromJson(const Json& value)
{
    json::requireObject(value, "the live-updates answer");
    // Filled by position, so the order must match the fields of ChangesWaited.
    return {json::requireBool(value, "changed"), json::requireInt(value, "version")};
}

SyncChanges SyncChanges::fromJson(const Json& value)
{
    json::requireObject(value, "the sync answer");
    SyncChanges changes;
    changes.version = json::requireInt(value, "version");
    changes.full = json::requireBool(value, "full");
    // requireArray reports a missing or mistyped key; answerArray then checks each element before
    // decoding it.
    changes.lists = answerArray(json::requireArray(value, "lists"), &ShoppingList::fromJson, "lists");
    changes.items = answerArray(json::requireArray(value, "items"), &ListItem::fromJson, "items");
    changes.stores = answerArray(json::requireArray(value, "stores"), &Store::fromJson, "stores");
    changes.sections = answerArray(json::requireArray(value, "sections"), &Section::fromJson, "sections");
    changes.removed = answerArray(json::requireArray(value, "removed"), &RemovedEntity::fromJson, "removals");
    return changes;
}
