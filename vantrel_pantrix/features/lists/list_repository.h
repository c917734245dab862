#pragma once

#include "vantrel_core/platform/provider_container.h"
#include "vantrel_pantrix/features/lists/list_repository_answers.h"
#include "vantrel_pantrix/features/lists/models.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class ApiClient;
class QObject;

/// The typed face of the list service: one call per endpoint (virtual, so that
/// tests can stand in an in-process service). Every call fails
/// with the client's `ApiException` unchanged, and with `JsonTypeError` when
/// the answer has the wrong shape. Results keep the service's order.
class ListRepository {
public:
    explicit ListRepository(std::shared_ptr<ApiClient> api);
    virtual ~ListRepository() = default;

    /// "/v1/sync", or "/v1/sync?version=" + version.
    virtual QCoro::Task<SyncChanges> fetchChanges(std::optional<qint64> version = std::nullopt);
    /// "/v1/sync/wait?version=" + version: held open by the service until
    /// something the account can see changed after `version`, or its wait
    /// ran out. Destroying `abortWith` (when given) ends it early, failing as "network".
    virtual QCoro::Task<ChangesWaited> waitForChanges(qint64 version, const QObject* abortWith = nullptr);

    virtual QCoro::Task<std::vector<ShoppingList>> fetchLists();
    virtual QCoro::Task<ShoppingList> createList(QString name);
    virtual QCoro::Task<ShoppingList> renameList(QString listId, QString name, qint64 version);
    virtual QCoro::Task<> deleteList(QString listId, qint64 version);

    virtual QCoro::Task<std::vector<ListItem>> fetchItems(QString listId);
    virtual QCoro::Task<ListItem> addItem(QString listId, QString name, QString clientId);
    /// Sends only the values given, in the order name, notes, checked,
    /// placement, version. Empty notes clear the notes.
    virtual QCoro::Task<ListItem> updateItem(QString listId, QString itemId, std::optional<bool> checked,
                                             std::optional<QString> name, std::optional<QString> notes,
                                             std::optional<ItemPlacement> placement, qint64 version);
    virtual QCoro::Task<> deleteItem(QString listId, QString itemId, qint64 version);
    virtual QCoro::Task<> moveItem(QString listId, QString itemId, QString targetListId, qint64 version);

    virtual QCoro::Task<std::vector<Store>> fetchStores(QString listId);
    virtual QCoro::Task<Store> addStore(QString listId, QString name, QString clientId);
    virtual QCoro::Task<Store> renameStore(QString listId, QString storeId, QString name, qint64 version);
    virtual QCoro::Task<> deleteStore(QString listId, QString storeId, qint64 version);

    virtual QCoro::Task<std::vector<Section>> fetchSections(QString listId);
    virtual QCoro::Task<Section> addSection(QString listId, QString clientId, QString name, QString storeId);
    virtual QCoro::Task<Section> renameSection(QString listId, QString sectionId, QString name, qint64 version);

    virtual QCoro::Task<std::vector<ListMember>> fetchMembers(QString listId);
    virtual QCoro::Task<ListMember> shareList(QString listId, QString email);
    virtual QCoro::Task<> revokeMember(QString listId, QString userId);

    std::shared_ptr<ApiClient> api() const { return m_api; }

private:
    std::shared_ptr<ApiClient> m_api;
};

/// The container's repository over the API client (rebuilt with the client).
extern const Provider<std::shared_ptr<ListRepository>> listRepositoryProvider;
