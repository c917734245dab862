/*
 * Translates calls on lists, items, stores, sections and members into HTTP requests and their JSON
 * answers into records. Each call builds its path and body, sends them through the shared API
 * client and has the answer checked and decoded by the answer helpers. Changes to and deletions of
 * existing lists, items, stores and sections carry the version the caller holds, while new items,
 * stores and sections carry an id chosen by the caller. Nothing is cached here; the client is the
 * only state.
 */
#include "list_repository.h"

#include "vantrel_auth/auth_providers.h"
#include "vantrel_core/api_client.h"

namespace {

using json::fromString;

QString lists(const QString& listId) { return QStringLiteral("/v1/lists/") + listId; }

// Brings its own "?", so it has to be the last piece of a path and can be added only once.
QString versionQuery(qint64 version) { return QStringLiteral("?version=") + QString::number(version); }

Json nameAndVersion(const QString& name, qint64 version)
{
    Json body = Json::object();
    body["name"] = fromString(name);
    body["version"] = version;
    return body;
}

Json nameAndClientId(const QString& name, const QString& clientId)
{
    Json body = Json::object();
    body["name"] = fromString(name);
    body["clientId"] = fromString(clientId);
    return body;
}

// Every call holds its own copy of the client (the helpers take it by value):
// the repository may go away while a call runs.

/// GETs an array answer and decodes each element with T::fromJson.
template <typename T>
QCoro::Task<std::vector<T>> fetchAll(std::shared_ptr<ApiClient> api, QString path, const char* what)
{
    // The path is held by value because the coroutine outlives the caller's expression. `what` is
    // a bare pointer that is still read after the wait, so it must be a string literal or live as
    // long.
    const auto answer = co_await api->get(path);
    co_return answerArray(answerValue(answer, what), &T::fromJson, what);
}

/// POSTs `body` and decodes the record answered.
template <typename T>
QCoro::Task<T> postRecord(std::shared_ptr<ApiClient> api, QString path, Json body, const char* what)
{
    const auto answer = co_await api->post(path, body);
    co_return answerRecord(answer, &T::fromJson, what);
}

/// PATCHes with `body` and decodes the record answered.
template <typename T>
QCoro::Task<T> patchRecord(std::shared_ptr<ApiClient> api, QString path, Json body, const char* what)
{
    const auto answer = co_await api->patch(path, body);
    co_return answerRecord(answer, &T::fromJson, what);
}

// The answer is ignored; a failure reaches the caller as the exception thrown out of the wait.
QCoro::Task<> deleteAt(std::shared_ptr<ApiClient> api, QString path)
{
    co_await api->del(path);
}

} // namespace

ListRepository::ListRepository(std::shared_ptr<ApiClient> api)
    : m_api(std::move(api))
{
}

QCoro::Task<SyncChanges> ListRepository::fetchChanges(std::optional<qint64> version)
{
    // This body is itself a coroutine, so the local copy keeps the client alive across the wait,
    // and no member may be touched after it.
    auto api = m_api;
    // Tests whether a version was given, not its value: 0 still asks for "/v1/sync?version=0", and
    // only a missing one leaves the query out.
    const QString path = version ? QStringLiteral("/v1/sync") + versionQuery(*version) : QStringLiteral("/v1/sync");
    const auto answer = co_await api->get(path);
    co_return SyncChanges::fromJson(answerValue(answer, "the sync answer"));
}

QCoro::Task<ChangesWaited> ListRepository::waitForChanges(qint64 version, const QObject* abortWith)
{
    auto api = m_api;
    const auto answer = co_await api->get(QStringLiteral("/v1/sync/wait") + versionQuery(version), abortWith);
    // Refers into `answer`, which stays in the coroutine frame until the decoding is done.
    const Json& value = answerValue(answer, "the live-updates answer");
    co_return ChangesWaited::fromJson(value);
}

QCoro::Task<std::vector<ShoppingList>> ListRepository::fetchLists()
{
    // Not a coroutine: it copies the client into the helper's argument and hands on the helper's
    // task, so the running call does not depend on this object. The other one-line calls work the
    // same way.
    return fetchAll<ShoppingList>(m_api, QStringLiteral("/v1/lists"), "lists");
}

QCoro::Task<ShoppingList> ListRepository::createList(QString name)
{
    Json body = Json::object();
    body["name"] = fromString(name);
    return postRecord<ShoppingList>(m_api, QStringLiteral("/v1/lists"), std::move(body), "a list");
}

QCoro::Task<ShoppingList> ListRepository::renameList(QString listId, QString name, qint64 version)
{
    return patchRecord<ShoppingList>(m_api, lists(listId), nameAndVersion(name, version), "a list");
}

QCoro::Task<> ListRepository::deleteList(QString listId, qint64 version)
{
    // The version travels in the query because del() is given only a path; renames put it in the
    // body.
    return deleteAt(m_api, lists(listId) + versionQuery(version));
}

QCoro::Task<std::vector<ListItem>> ListRepository::fetchItems(QString listId)
{
    return fetchAll<ListItem>(m_api, lists(listId) + QStringLiteral("/items"), "items");
}

QCoro::Task<ListItem> ListRepository::addItem(QString listId, QString name, QString clientId)
{
    return postRecord<ListItem>(m_api, lists(listId) + QStringLiteral("/items"), nameAndClientId(name, clientId),
                                "an item");
}

QCoro::Task<ListItem> ListRepository::updateItem(QString listId, QString itemId, std::optional<bool> checked,
                                                 std::optional<QString> name, std::optional<QString> notes,
                                                 std::optional<ItemPlacement> placement, qint64 version)
{
    // A missing optional leaves its key out, while an empty string is a value and is sent. Ticking
    // an item at version 7 sends just "checked": true and "version": 7.
    Json body = Json::object();
    if (name)
        body["name"] = fromString(*name);
    if (notes)
        body["notes"] = fromString(*notes);
    if (checked)
        body["checked"] = *checked;
    if (placement)
        body["placement"] = placement->toJson();
    body["version"] = version;
    return patchRecord<ListItem>(m_api, lists(listId) + QStringLiteral("/items/") + itemId, std::move(body),
                                 "an item");
}

QCoro::Task<> ListRepository::deleteItem(QString listId, QString itemId, qint64 version)
{
    return deleteAt(m_api, lists(listId) + QStringLiteral("/items/") + itemId + versionQuery(version));
}

QCoro::Task<> ListRepository::moveItem(QString listId, QString itemId, QString targetListId, qint64 version)
{
    // Written as a coroutine because postRecord would insist on a record in the answer. Here the
    // answer is dropped, so the caller learns only that the move succeeded or, by exception, that
    // it failed.
    auto api = m_api;
    // Only the target list goes into the body; the list the item leaves is the one in the path.
    Json body = Json::object();
    body["targetListId"] = fromString(targetListId);
    body["version"] = version;
    co_await api->post(lists(listId) + QStringLiteral("/items/") + itemId + QStringLiteral("/move"), body);
}

QCoro::Task<std::vector<Store>> ListRepository::fetchStores(QString listId)
{
    return fetchAll<Store>(m_api, lists(listId) + QStringLiteral("/stores"), "stores");
}

QCoro::Task<Store> ListRepository::addStore(QString listId, QString name, QString clientId)
{
    return postRecord<Store>(m_api, lists(listId) + QStringLiteral("/stores"), nameAndClientId(name, clientId),
                             "a store");
}

QCoro::Task<Store> ListRepository::renameStore(QString listId, QString storeId, QString name, qint64 version)
{
    return patchRecord<Store>(m_api, lists(listId) + QStringLiteral("/stores/") + storeId,
                              nameAndVersion(name, version), "a store");
}

QCoro::Task<> ListRepository::deleteStore(QString listId, QString storeId, qint64 version)
{
    return deleteAt(m_api, lists(listId) + QStringLiteral("/stores/") + storeId + versionQuery(version));
}

QCoro::Task<std::vector<Section>> ListRepository::fetchSections(QString listId)
{
    return fetchAll<Section>(m_api, lists(listId) + QStringLiteral("/sections"), "sections");
}

// The client id comes before the name here, the other way round from addItem and addStore. Both
// are strings, so swapped arguments would still compile.
QCoro::Task<Section> ListRepository::addSection(QString listId, QString clientId, QString name, QString storeId)
{
    Json body = Json::object();
    body["storeId"] = fromString(storeId);
    body["name"] = fromString(name);
    body["clientId"] = fromString(clientId);
    return postRecord<Section>(m_api, lists(listId) + QStringLiteral("/sections"), std::move(body), "a section");
}

QCoro::Task<Section> ListRepository::renameSection(QString listId, QString sectionId, QString name, qint64 version)
{
    return patchRecord<Section>(m_api, lists(listId) + QStringLiteral("/sections/") + sectionId,
                                nameAndVersion(name, version), "a section");
}

QCoro::Task<std::vector<ListMember>> ListRepository::fetchMembers(QString listId)
{
    return fetchAll<ListMember>(m_api, lists(listId) + QStringLiteral("/members"), "members");
}

QCoro::Task<ListMember> ListRepository::shareList(QString listId, QString email)
{
    Json body = Json::object();
    body["email"] = fromString(email);
    return postRecord<ListMember>(m_api, lists(listId) + QStringLiteral("/members"), std::move(body), "a member");
}

// Unlike the other deletions, this one sends no version; the list and user ids alone pick the
// membership.
QCoro::Task<> ListRepository::revokeMember(QString listId, QString userId)
{
    return deleteAt(m_api, lists(listId) + QStringLiteral("/members/") + userId);
}

const Provider<std::shared_ptr<ListRepository>> listRepositoryProvider{
    "listRepositoryProvider",
    [](Ref& ref) { return std::make_shared<ListRepository>(ref.watch(apiClientProvider)); }};
