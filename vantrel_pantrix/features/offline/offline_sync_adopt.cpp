// Guest data: the guest slot of the cache holds either data made without an
// account (adopted into the signed-in user's first list) or an account's data
// copied at sign-out (taken back as it is when the same account signs in again;
// another account adopts only the items made while nobody was signed in, never
// the first account's own, not even those it had not sent yet).
#include "offline_sync.h"

#include "vantrel_pantrix/features/offline/local_projection.h"

#include <QCoroFuture>
#include <QHash>
#include <QSet>

#include <algorithm>

QCoro::Task<bool> OfflineSync::adoptGuestData()
{
    // Only after a successful pull (a failed one leaves its message): while the
    // device is offline the guest data waits.
    co_return !m_lastError && adoptGuest();
}

void OfflineSync::receiveGuestSnapshot(CacheSnapshot snapshot)
{
    const bool inOwnList = std::any_of(snapshot.lists.begin(), snapshot.lists.end(),
                                       [](const ShoppingList& list) { return list.id == guestListId; });
    if (inOwnList) {
        // The account had no list when it signed out, so the signed-out person
        // worked in the device's own list, which the service has never seen:
        // what was made there is guest data, adopted into the first list of
        // whoever signs in (the same account too).
        snapshot.owner.reset();
    }
    if (snapshot.owner == m_userId) {
        // This account's own data with the edits made while signed out.
        applyState(snapshot);
        persist();
        auto store = m_cacheStore;
        appendToPersistChain([store]() { return store->clear(); });
        return;
    }
    if (!snapshot.items.isEmpty() || !snapshot.ops.empty() || !snapshot.stores.isEmpty())
        m_pendingGuest = std::move(snapshot);
}

bool OfflineSync::adoptGuest()
{
    if (!m_pendingGuest || !m_serverLists || m_serverLists->empty())
        return false;
    const CacheSnapshot guest = std::move(*m_pendingGuest);
    m_pendingGuest.reset();

    const QString target = m_serverLists->front().id;
    const QString source = guest.lists.empty() ? guestListId : guest.lists.front().id;
    OpList ops;
    ops.reserve(guest.ops.size());
    for (const auto& op : guest.ops)
        ops.push_back(op.get());

    QHash<QString, QString> storeIds; // guest store id -> new local id
    QHash<QString, QString> sectionIds;
    if (!guest.owner) {
        qsizetype room = std::max<qsizetype>(0, maxStoresPerList - qsizetype(storesFor(target).size()));
        int skipped = 0;
        for (const Store& store : projectStores(guest.stores.at(source), ops, source)) {
            if (room == 0) {
                ++skipped;
                continue;
            }
            const QString clientId = newClientId();
            m_outbox.addStore(clientId, target, store.name);
            storeIds.insert(store.id, localIdFor(clientId));
            --room;
        }
        if (skipped > 0) {
            m_notice = QString::number(skipped) + QStringLiteral(" store") + (skipped == 1 ? "" : "s") +
                       QStringLiteral(" from guest mode could not be added, because a list holds at most ") +
                       QString::number(maxStoresPerList) + QStringLiteral(" stores.");
        }
        for (const Section& section : projectSections(guest.sections.at(source), ops, source)) {
            const auto store = storeIds.constFind(section.storeId);
            if (store == storeIds.constEnd())
                continue;
            const QString clientId = newClientId();
            m_outbox.addSection(clientId, target, section.name, *store);
            sectionIds.insert(section.id, localIdFor(clientId));
        }
    }

    const auto adoptedId = [](const QHash<QString, QString>& ids, const std::optional<QString>& id) {
        return id ? ids.value(*id) : QString();
    };
    QSet<QString> adoptedItems;
    for (const ListItem& item : projectItems(guest.items.at(source), ops, source)) {
        // Another account's copy: only what was made while nobody was signed in
        // is new. Its own records, sent or not, stay with it (its own stored copy
        // holds the unsent ones); when its unsent items are not known, none is taken.
        if (guest.owner && (!isLocalId(item.id) || !guest.ownerLocalIds ||
                            std::find(guest.ownerLocalIds->begin(), guest.ownerLocalIds->end(), item.id) !=
                                guest.ownerLocalIds->end()))
            continue;
        adoptedItems.insert(item.id);
        const QString clientId = newClientId();
        m_outbox.addItem(clientId, target, item.name);
        ItemUpdate update;
        update.notes = item.notes;
        if (item.checked)
            update.checked = true;
        const QString store = adoptedId(storeIds, item.storeId);
        const QString section = adoptedId(sectionIds, item.sectionId);
        if (!store.isEmpty() || !section.isEmpty()) {
            update.placement = ItemPlacement{store.isEmpty() ? std::nullopt : std::optional<QString>(store),
                                             section.isEmpty() ? std::nullopt : std::optional<QString>(section)};
        }
        // An update that changes nothing would still cost a request.
        if (update.notes || update.checked || update.placement)
            m_outbox.updateItem(localIdFor(clientId), target, 0, update);
    }
    reportAdopted(guest, source, adoptedItems);
    notifyChanged();
    return true;
}

void OfflineSync::reportAdopted(const CacheSnapshot& guest, const QString& source,
                                const QSet<QString>& adoptedItems) const
{
    // The guest slot's operations leave the device here: what they did to the
    // adopted list travels on in the new operations; another account's other
    // changes stay behind (its own stored copy still holds those made before
    // it signed out).
    for (const auto& op : guest.ops) {
        bool adopted = op->listId == source;
        if (guest.owner && adopted) {
            if (const auto* add = dynamic_cast<const AddItemOp*>(op.get()))
                adopted = adoptedItems.contains(localIdFor(add->clientId));
            else if (const auto* update = dynamic_cast<const UpdateItemOp*>(op.get()))
                adopted = adoptedItems.contains(update->itemId);
            else
                adopted = false;
        }
        reportSettled(*op, adopted ? Settled{OperationOutcome::Folded, adoptedRule}
                                   : Settled{OperationOutcome::Skipped, notAdoptedRule});
    }
}
