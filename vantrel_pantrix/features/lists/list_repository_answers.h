#pragma once

#include "vantrel_pantrix/features/lists/models.h"

#include <optional>
#include <string>
#include <vector>

/// One removal reported by the sync endpoint.
struct RemovedEntity {
    QString kind = {}; ///< "list", "item", "store" or "section"
    QString id = {};
    std::optional<QString> listId = std::nullopt; ///< the list it belonged to (not used for lists)

    static RemovedEntity fromJson(const Json& json);
    bool operator==(const RemovedEntity&) const = default;
};

/// The answer of the sync endpoint: what changed since a version.
struct SyncChanges {
    qint64 version = 0; ///< the service's change counter after this answer
    bool full = false; ///< a complete copy that replaces everything held
    std::vector<ShoppingList> lists;
    std::vector<ListItem> items;
    std::vector<Store> stores; ///< a store without "listId" belongs to the empty list id
    std::vector<Section> sections; ///< likewise
    std::vector<RemovedEntity> removed;

    /// Every key is required and every array element must be an object;
    /// anything else raises `JsonTypeError`.
    static SyncChanges fromJson(const Json& json);
    bool operator==(const SyncChanges&) const = default;
};

/// The answer of the live-updates endpoint.
struct ChangesWaited {
    bool changed = false; ///< something the account can see changed after the version waited from
    qint64 version = 0; ///< the service's change counter when it answered

    static ChangesWaited fromJson(const Json& json);
    bool operator==(const ChangesWaited&) const = default;
};

/// The answer's JSON; an empty answer where a value is expected is a type error.
const Json& answerValue(const std::optional<Json>& answer, const char* what);

/// Turns a JSON array into records with the given decoder; `what` names them in errors.
template <typename T>
std::vector<T> answerArray(const Json& value, T (*decode)(const Json&), const char* what)
{
    if (!value.is_array())
        throw JsonTypeError(std::string("expected a JSON array of ") + what);
    std::vector<T> out;
    out.reserve(value.size());
    for (const Json& element : value) {
        json::requireObject(element, what);
        out.push_back(decode(element));
    }
    return out;
}

/// A single record answer: an object decoded with the given decoder.
template <typename T>
T answerRecord(const std::optional<Json>& answer, T (*decode)(const Json&), const char* what)
{
    const Json& value = answerValue(answer, what);
    json::requireObject(value, what);
    return decode(value);
}
