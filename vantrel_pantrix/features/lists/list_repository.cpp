#include "list_repository.h"

#include "vantrel_auth/auth_providers.h"
#include "vantrel_core/api_client.h"

namespace {

using json::fromString;

QString lists(const QString& listId) { return QStringLiteral("/v1/lists/") + listId; }

QString versionQuery(qint64 version) { return QStringLiteral("?version=") + QString::number(version); }

Json nameAndVersion(const QString& name, qint64 version)
{
    Json body = Json::object();
    body["name"] = fromString(name);
    body["version"] = version;
    return body;
}

} // namespace

ListRepository::ListRepository(std::shared_ptr<ApiClient> api)
    : m_api(std::move(api))
{
}

// Each call copies the client first: the repository may go away while a call runs.

QCoro::Task<SyncChanges> ListRepository::fetchChanges(std::optional<qint64> version)
{
    auto api = m_api;
    const QString path = version ? QStringLiteral("/v1/sync") + versionQuery(*version) : QStringLiteral("/v1/sync");
    const auto answer = co_await api->get(path);
    co_return SyncChanges::fromJson(answerValue(answer, "the sync answer"));
}

QCoro::Task<std::vector<ShoppingList>> ListRepository::fetchLists()
{
    auto api = m_api;
    const auto answer = co_await api->get(QStringLiteral("/v1/lists"));
    co_return answerArray(answerValue(answer, "lists"), &ShoppingList::fromJson, "lists");
}

QCoro::Task<ShoppingList> ListRepository::createList(QString name)
{
    auto api = m_api;
    Json body = Json::object();
    body["name"] = fromString(name);
    const auto answer = co_await api->post(QStringLiteral("/v1/lists"), body);
    co_return answerRecord(answer, &ShoppingList::fromJson, "a list");
}

QCoro::Task<ShoppingList> ListRepository::renameList(QString listId, QString name, qint64 version)
{
    auto api = m_api;
    const auto answer = co_await api->patch(lists(listId), nameAndVersion(name, version));
    co_return answerRecord(answer, &ShoppingList::fromJson, "a list");
}

QCoro::Task<> ListRepository::deleteList(QString listId, qint64 version)
{
    auto api = m_api;
    co_await api->del(lists(listId) + versionQuery(version));
}

QCoro::Task<std::vector<ListItem>> ListRepository::fetchItems(QString listId)
{
    auto api = m_api;
    const auto answer = co_await api->get(lists(listId) + QStringLiteral("/items"));
    co_return answerArray(answerValue(answer, "items"), &ListItem::fromJson, "items");
}

QCoro::Task<ListItem> ListRepository::addItem(QString listId, QString name, QString clientId)
{
    auto api = m_api;
    Json body = Json::object();
    body["name"] = fromString(name);
    body["clientId"] = fromString(clientId);
    const auto answer = co_await api->post(lists(listId) + QStringLiteral("/items"), body);
    co_return answerRecord(answer, &ListItem::fromJson, "an item");
}

QCoro::Task<ListItem> ListRepository::updateItem(QString listId, QString itemId, std::optional<bool> checked,
                                                 std::optional<QString> name, std::optional<QString> notes,
                                                 std::optional<ItemPlacement> placement, qint64 version)
{
    auto api = m_api;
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
    const auto answer = co_await api->patch(lists(listId) + QStringLiteral("/items/") + itemId, body);
    co_return answerRecord(answer, &ListItem::fromJson, "an item");
}

QCoro::Task<> ListRepository::deleteItem(QString listId, QString itemId, qint64 version)
{
    auto api = m_api;
    co_await api->del(lists(listId) + QStringLiteral("/items/") + itemId + versionQuery(version));
}

QCoro::Task<> ListRepository::moveItem(QString listId, QString itemId, QString targetListId, qint64 version)
{
    auto api = m_api;
    Json body = Json::object();
    body["targetListId"] = fromString(targetListId);
    body["version"] = version;
    co_await api->post(lists(listId) + QStringLiteral("/items/") + itemId + QStringLiteral("/move"), body);
}

QCoro::Task<std::vector<Store>> ListRepository::fetchStores(QString listId)
{
    auto api = m_api;
    const auto answer = co_await api->get(lists(listId) + QStringLiteral("/stores"));
    co_return answerArray(answerValue(answer, "stores"), &Store::fromJson, "stores");
}

QCoro::Task<Store> ListRepository::addStore(QString listId, QString name, QString clientId)
{
    auto api = m_api;
    Json body = Json::object();
    body["name"] = fromString(name);
    body["clientId"] = fromString(clientId);
    const auto answer = co_await api->post(lists(listId) + QStringLiteral("/stores"), body);
    co_return answerRecord(answer, &Store::fromJson, "a store");
}

QCoro::Task<Store> ListRepository::renameStore(QString listId, QString storeId, QString name, qint64 version)
{
    auto api = m_api;
    const auto answer =
        co_await api->patch(lists(listId) + QStringLiteral("/stores/") + storeId, nameAndVersion(name, version));
    co_return answerRecord(answer, &Store::fromJson, "a store");
}

QCoro::Task<> ListRepository::deleteStore(QString listId, QString storeId, qint64 version)
{
    auto api = m_api;
    co_await api->del(lists(listId) + QStringLiteral("/stores/") + storeId + versionQuery(version));
}

QCoro::Task<std::vector<Section>> ListRepository::fetchSections(QString listId)
{
    auto api = m_api;
    const auto answer = co_await api->get(lists(listId) + QStringLiteral("/sections"));
    co_return answerArray(answerValue(answer, "sections"), &Section::fromJson, "sections");
}

QCoro::Task<Section> ListRepository::addSection(QString listId, QString clientId, QString name, QString storeId)
{
    auto api = m_api;
    Json body = Json::object();
    body["storeId"] = fromString(storeId);
    body["name"] = fromString(name);
    body["clientId"] = fromString(clientId);
    const auto answer = co_await api->post(lists(listId) + QStringLiteral("/sections"), body);
    co_return answerRecord(answer, &Section::fromJson, "a section");
}

QCoro::Task<Section> ListRepository::renameSection(QString listId, QString sectionId, QString name, qint64 version)
{
    auto api = m_api;
    const auto answer =
        co_await api->patch(lists(listId) + QStringLiteral("/sections/") + sectionId, nameAndVersion(name, version));
    co_return answerRecord(answer, &Section::fromJson, "a section");
}

QCoro::Task<std::vector<ListMember>> ListRepository::fetchMembers(QString listId)
{
    auto api = m_api;
    const auto answer = co_await api->get(lists(listId) + QStringLiteral("/members"));
    co_return answerArray(answerValue(answer, "members"), &ListMember::fromJson, "members");
}

QCoro::Task<ListMember> ListRepository::shareList(QString listId, QString email)
{
    auto api = m_api;
    Json body = Json::object();
    body["email"] = fromString(email);
    const auto answer = co_await api->post(lists(listId) + QStringLiteral("/members"), body);
    co_return answerRecord(answer, &ListMember::fromJson, "a member");
}

QCoro::Task<> ListRepository::revokeMember(QString listId, QString userId)
{
    auto api = m_api;
    co_await api->del(lists(listId) + QStringLiteral("/members/") + userId);
}

const Provider<std::shared_ptr<ListRepository>> listRepositoryProvider{
    "listRepositoryProvider",
    [](Ref& ref) { return std::make_shared<ListRepository>(ref.watch(apiClientProvider)); }};
