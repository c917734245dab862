// What to do when the service refuses a pushed operation: decide whether the
// edit is lost, already done, or to be tried again, bring the copy of the
// service's data up to date, and tell the user in one sentence.
#include "offline_sync.h"

#include "vantrel_core/api_exception.h"
#include "vantrel_pantrix/features/lists/list_repository.h"

#include <algorithm>

namespace {

QString quoted(const QString& name)
{
    return u'"' + name + u'"';
}

/// True when the service's item already holds everything the update sets.
bool matches(const UpdateItemOp& update, const ListItem& item)
{
    if (update.name && *update.name != item.name)
        return false;
    if (update.notes && normalizeNotes(update.notes) != item.notes)
        return false;
    if (update.checked && *update.checked != item.checked)
        return false;
    if (update.placement && (update.placement->storeId != item.storeId || update.placement->sectionId != item.sectionId))
        return false;
    return true;
}

template <typename T>
const T* findIn(const ListMap<T>& map, const QString& listId, const QString& id)
{
    const auto& records = map.at(listId);
    const auto it = std::find_if(records.begin(), records.end(), [&](const T& r) { return r.id == id; });
    return it == records.end() ? nullptr : &*it;
}

} // namespace

const ListItem* OfflineSync::find(const QString& listId, const QString& itemId) const
{
    return findIn(m_serverItems, listId, itemId);
}

const Store* OfflineSync::findStore(const QString& listId, const QString& storeId) const
{
    return findIn(m_serverStores, listId, storeId);
}

const Section* OfflineSync::findSection(const QString& listId, const QString& sectionId) const
{
    return findIn(m_serverSections, listId, sectionId);
}

QCoro::Task<std::optional<OfflineSync::Settled>> OfflineSync::handleRejected(ListRepository& repository,
                                                                              const PendingOp& op,
                                                                              const ApiException& error)
{
    const QString listId = op.listId;
    const int status = error.statusCode;
    // Dropped without a notice: the service already holds what the operation asked for.
    const Settled alreadyApplied{OperationOutcome::AlreadyApplied, {}};
    // Refreshing needs the service; without it nothing can be decided now.
    std::optional<ApiException> unreachable;

    // Too large to be taken in (a proxy in front of the service gives no sentence
    // of its own): no other device is involved and trying again cannot help.
    if (status == 413)
        co_return dropWithNotice(QStringLiteral("A change was too large for the server, so it was not saved."));

    if (dynamic_cast<const ListOp*>(&op)) {
        std::vector<ShoppingList> lists;
        try {
            lists = co_await repository.fetchLists();
        } catch (const ApiException& e) {
            unreachable = e;
        }
        if (unreachable) {
            m_offline = unreachable->statusCode == 0;
            co_return std::nullopt;
        }
        m_refusalRefreshed = true;
        std::stable_sort(lists.begin(), lists.end(),
                         [](const ShoppingList& a, const ShoppingList& b) { return idLess(a.id, b.id); });
        m_serverLists = lists;
        const auto it = std::find_if(lists.begin(), lists.end(), [&](const ShoppingList& l) { return l.id == listId; });
        const ShoppingList* current = it == lists.end() ? nullptr : &*it;

        if (dynamic_cast<const DeleteListOp*>(&op)) {
            // A list the service still has stays, with what the copy holds of it:
            // later pulls bring only what changes from now on.
            if (!current)
                removeList(listId);
            if (current && status != 404)
                co_return dropWithNotice(quoted(current->name) +
                                         QStringLiteral(" was changed on another device, so it was not deleted."));
            co_return alreadyApplied;
        }
        const auto& rename = static_cast<const RenameListOp&>(op);
        if (current && current->name == rename.name) {
            m_outbox.advanceListVersion(listId, rename.baseVersion, current->version);
            co_return alreadyApplied;
        }
        const QString notice =
            current ? quoted(current->name) + QStringLiteral(" was changed on another device, so your rename was not saved.")
                    : QStringLiteral("A list was removed on another device, so your rename was not saved.");
        co_return dropWithNotice(notice);
    }

    if (const auto* addStore = dynamic_cast<const AddStoreOp*>(&op); addStore && error.code == "store_count_limit")
        co_return dropWithNotice(QStringLiteral("Could not add ") + quoted(addStore->name) + QStringLiteral(": ") +
                                 error.message);

    if (const auto* del = dynamic_cast<const DeleteItemOp*>(&op); del && status == 404) {
        removeServerItem(listId, del->itemId); // deleted elsewhere already
        co_return alreadyApplied;
    }

    const bool refreshFirst =
        dynamic_cast<const DeleteStoreOp*>(&op) ||
        ((status == 409 || status == 404) &&
         (dynamic_cast<const ItemOp*>(&op) || dynamic_cast<const RenameStoreOp*>(&op) ||
          dynamic_cast<const RenameSectionOp*>(&op)));
    if (!refreshFirst)
        co_return dropWithNotice(error.message);

    try {
        co_await refreshList(repository, listId);
        m_refusalRefreshed = true;
    } catch (const ApiException& e) {
        unreachable = e;
    }
    if (unreachable && unreachable->statusCode == 404) {
        // The list is gone, or the person lost access to it: so is the record.
        removeList(listId);
        unreachable.reset();
        m_refusalRefreshed = true;
    }
    if (unreachable) {
        m_offline = unreachable->statusCode == 0;
        co_return std::nullopt;
    }

    if (dynamic_cast<const DeleteStoreOp*>(&op)) {
        if (status != 404)
            co_return dropWithNotice(QStringLiteral("A store was changed on another device, so it was not deleted."));
    } else if (const auto* update = dynamic_cast<const UpdateItemOp*>(&op)) {
        const ListItem* item = find(listId, update->itemId);
        if (item && matches(*update, *item)) {
            m_outbox.advanceVersion(update->itemId, update->baseVersion, item->version);
            co_return alreadyApplied;
        }
        const QString notice =
            item ? quoted(item->name) + QStringLiteral(" was changed on another device, so your change was not saved.")
                    : QStringLiteral("An item was removed on another device, so your change was not saved.");
        co_return dropWithNotice(notice);
    } else if (const auto* del = dynamic_cast<const DeleteItemOp*>(&op)) {
        if (find(listId, del->itemId))
            co_return dropWithNotice(
                QStringLiteral("An item was changed on another device, so your change was not saved."));
    } else if (const auto* renameStore = dynamic_cast<const RenameStoreOp*>(&op)) {
        const Store* store = findStore(listId, renameStore->storeId);
        if (store && store->name == renameStore->name) {
            m_outbox.advanceStoreVersion(renameStore->storeId, renameStore->baseVersion, store->version);
            co_return alreadyApplied;
        }
        const QString notice =
            store ? quoted(store->name) + QStringLiteral(" was changed on another device, so your rename was not saved.")
                    : QStringLiteral("A store was removed on another device, so your rename was not saved.");
        co_return dropWithNotice(notice);
    } else if (const auto* renameSection = dynamic_cast<const RenameSectionOp*>(&op)) {
        const Section* section = findSection(listId, renameSection->sectionId);
        if (section && section->name == renameSection->name) {
            m_outbox.advanceSectionVersion(renameSection->sectionId, renameSection->baseVersion, section->version);
            co_return alreadyApplied;
        }
        const QString notice =
            section ? quoted(section->name) +
                          QStringLiteral(" was changed on another device, so your rename was not saved.")
                    : QStringLiteral("A section was removed on another device, so your rename was not saved.");
        co_return dropWithNotice(notice);
    } else if (const auto* move = dynamic_cast<const MoveToListOp*>(&op)) {
        // When the answer to the move was lost on its way back, the move was
        // sent again and refused: the item is in the target list already.
        const QString itemId = move->itemId;
        const QString targetListId = move->targetListId;
        if (!find(listId, itemId)) {
            try {
                co_await refreshList(repository, targetListId);
            } catch (const ApiException& e) {
                unreachable = e;
            }
            if (unreachable && unreachable->statusCode != 404) {
                m_offline = unreachable->statusCode == 0;
                co_return std::nullopt;
            }
            if (!unreachable && find(targetListId, itemId))
                co_return alreadyApplied;
        }
        co_return dropWithNotice(error.message);
    }
    co_return alreadyApplied;
}
