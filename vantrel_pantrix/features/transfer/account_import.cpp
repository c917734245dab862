/*
 * Recreates a backup's lists through the engine, one after another, and words the result.
 * importBackup() waits for each list to be created because its stores and items need the new id,
 * then adds the stores, reads their ids back by name and adds all items in one call. The counts
 * and failures gathered on the way feed ImportReport::text().
 */
#include "vantrel_pantrix/features/transfer/account_import.h"

#include "vantrel_core/api_exception.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"

#include <QHash>

namespace {

QString counted(int n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

} // namespace

QString ImportReport::text() const
{
    QString text = lists == 0 ? QStringLiteral("No list was imported.")
                              : QStringLiteral("Imported %1 with %2 and %3.")
                                    .arg(counted(lists, "list", "lists"), counted(stores, "store", "stores"),
                                         counted(items, "item", "items"));
    for (const QString& failure : failures)
        text += QLatin1Char(' ') + failure;
    return text;
}

// Both arguments are taken by value so the coroutine owns them while suspended; references could
// dangle once the caller has returned.
QCoro::Task<ImportReport> importBackup(std::shared_ptr<OfflineSync> engine, AccountBackup backup)
{
    ImportReport report;
    for (const AccountBackup::ListEntry& list : backup.lists) {
        ShoppingList created;
        try {
            created = co_await engine->createList(list.name);
        } catch (const ApiException& error) {
            report.failures << QStringLiteral("\"%1\" was not imported: %2").arg(list.name, error.message);
            continue;
        } catch (const SyncStateError&) {
            // Ends the whole import, while an ApiException above costs only its own list.
            report.failures << QStringLiteral("Sign in to import lists.");
            break;
        }
        // The engine may have been disposed during the wait, so this comes before its next use.
        if (engine->isDisposed())
            break;
        ++report.lists;
        QHash<QString, QString> storeIds;
        for (const AccountBackup::StoreEntry& store : list.stores)
            if (engine->createStore(created.id, store.name))
                ++report.stores;
        // Names are lowercased here and at the lookup, so an item's "bakery" finds the store
        // "Bakery". Of two names differing only in case, the later store wins.
        for (const Store& store : engine->storesFor(created.id))
            storeIds.insert(store.name.toLower(), store.id);

        std::vector<OfflineSync::NewItem> items;
        for (const AccountBackup::ItemEntry& item : list.items) {
            OfflineSync::NewItem added{item.name, item.notes, item.section, std::nullopt, item.checked};
            // No store and an unmatched name both give an empty id, and the item goes in unfiled.
            const QString storeId = item.store ? storeIds.value(item.store->toLower()) : QString();
            if (storeId.isEmpty())
                added.unfiled = true;
            else
                added.storeId = storeId;
            items.push_back(std::move(added));
        }
        // Without this, an empty list would get the failure message below, which takes an empty
        // result as a refusal.
        if (items.empty())
            continue;
        const auto ids = engine->addItems(created.id, items);
        if (ids.empty())
            report.failures << QStringLiteral("The items of \"%1\" were not imported: the list would hold more than "
                                              "1000 unchecked items.")
                                   .arg(list.name);
        report.items += int(ids.size());
    }
    co_return report;
}
