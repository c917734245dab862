/*
 * Runs the app against a live list service and lets a test look at both ends. signIn() comes
 * first: it starts the service, puts the proxy on its port and starts the app on the proxy's
 * address. The lookups by name read the app's engine, while serviceData() asks the service with
 * Ann's token. A test changes something, calls syncNow() and then compares the two.
 */
#pragma once

#include "list_screen_app/list_app_fixture.h"
#include "support/await_task.h"
#include "support/fault_proxy.h"
#include "support/list_data.h"
#include "support/reference_service.h"

#include "vantrel_core/api_client.h"
#include "vantrel_pantrix/features/lists/list_repository.h"

#include <QFutureWatcher>

/// The app signed in as Ann on the real reference list service, reached
/// through a fault-injecting proxy (passing everything unless told otherwise).
class ListScreenSignedIn : public ListScreenApp {
protected:
    // Null until signIn(). Members are destroyed in reverse order, so the proxy goes before the
    // service it forwards to.
    std::unique_ptr<ReferenceService> service;
    std::unique_ptr<FaultProxy> proxy;
    ServiceAccount ann;

    void signIn()
    {
        // The skip returns from signIn() only, so a test that must not go on checks IsSkipped()
        // afterwards.
        if (!ReferenceService::available())
            GTEST_SKIP() << "this build has no reference list service";
        service = std::make_unique<ReferenceService>();
        ASSERT_TRUE(service->started());
        proxy = std::make_unique<FaultProxy>(service->port(), *clock, 7);
        ann = service->registerUser(QStringLiteral("ann@example.com"));
        start(proxy->url(QStringLiteral("/api")));
        awaitTask(auth()->login(ann.email, QStringLiteral("correct horse")));
        // A finished login is not enough: the helpers use engine() directly, so it must exist and
        // be loaded.
        ASSERT_TRUE(ui.waitFor([&] { return location() == "/" && engine() && engine()->isLoaded(); }));
    }

    /// Runs a sync of the engine and waits until it has ended.
    void syncNow()
    {
        QFutureWatcher<void> watcher;
        bool done = false;
        // Connected before setFuture, so that the signal of a sync that ends at once is not
        // missed.
        QObject::connect(&watcher, &QFutureWatcher<void>::finished, [&] { done = true; });
        watcher.setFuture(engine()->sync());
        ASSERT_TRUE(ui.waitFor([&] { return done; }));
    }

    ShoppingList createList(const QString& name) { return awaitTask(engine()->createList(name)); }

    /// What the service holds for Ann, read over the list endpoints.
    ListData serviceData()
    {
        ListRepository repository(service->client(ann.token));
        return fetchServiceData(repository);
    }

    // Returns a copy of the first match, which stays usable after the engine changes.
    std::optional<ListItem> itemNamed(const QString& listId, const QString& name)
    {
        for (const ListItem& item : engine()->itemsFor(listId))
            if (item.name == name)
                return item;
        return std::nullopt;
    }
    QString storeNamed(const QString& listId, const QString& name)
    {
        for (const Store& store : engine()->storesFor(listId))
            if (store.name == name)
                return store.id;
        return {};
    }
    // Searches the sections of all stores, so of two with the same name only the first is found.
    // An unknown name gives an empty id.
    QString sectionNamed(const QString& listId, const QString& name)
    {
        for (const Section& section : engine()->sectionsFor(listId))
            if (section.name == name)
                return section.id;
        return {};
    }
};
