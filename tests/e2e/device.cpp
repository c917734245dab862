/*
 * Runs one simulated device: a sync engine over a preferences file, reaching the service through a
 * proxy that can be cut. Starting builds the preferences, the cache and the engine in that order,
 * and stopping releases them in reverse after a last write, so a later start continues from the
 * same file. Notices and outcomes belong to the device and keep growing across restarts. The
 * engine exists only between a start and the next stop, and calls that use it need it running. A
 * second repository bypasses the proxy, to read the service's own data for comparison.
 */
#include "e2e/device.h"

#include "support/await_task.h"

#include "vantrel_pantrix/features/lists/list_repository.h"
#include "vantrel_pantrix/features/offline/cache_store.h"
#include "vantrel_pantrix/features/offline/live_updates.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <gtest/gtest.h>

#include <algorithm>

// Repeats because a handler may post further events, and stops after 20 rounds so that events
// which keep reposting themselves can't hang a test. Deferred deletions are sent explicitly, since
// processEvents alone doesn't deliver them outside a running event loop.
void settleEvents()
{
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void awaitFuture(QFuture<void> future)
{
    // The future is passed as a parameter, so the coroutine frame holds its own copy; a capture
    // would live in the lambda object instead.
    awaitTask([](QFuture<void> f) -> QCoro::Task<> { co_await f; }(std::move(future)), 30000);
}

void OutcomeLog::operationSettled(const OperationReport& op, OperationOutcome outcome, const QString& detail)
{
    if (outcome == OperationOutcome::Folded)
        return;
    QString entry = op.kind + u' ' + outcomeName(outcome);
    if (!detail.isEmpty())
        entry += QStringLiteral(": ") + detail;
    entries.push_back(entry);
}

// The repositories read the token from m_account because the account parameter has already been
// moved from. m_proxy is declared before them, so its address is ready when they need it.
Device::Device(ReferenceService& service, Clock& clock, ServiceAccount account)
    : m_service(service)
    , m_clock(clock)
    , m_account(std::move(account))
    , m_proxy(service.port(), clock, 1)
    , m_repository(std::make_shared<ListRepository>(service.client(m_account.token, m_proxy.url("/api"))))
    , m_direct(std::make_shared<ListRepository>(service.client(m_account.token)))
{
}

Device::~Device()
{
    stop();
}

void Device::start()
{
    startEngine(m_account.userId, m_repository);
}

void Device::startAsGuest()
{
    startEngine(OfflineSync::guestUserId, nullptr);
}

// Both repositories are rebuilt before the start because the old ones carry the previous session's
// token.
void Device::signInAs(ServiceAccount account)
{
    m_account = std::move(account);
    m_repository = std::make_shared<ListRepository>(m_service.client(m_account.token, m_proxy.url("/api")));
    m_direct = std::make_shared<ListRepository>(m_service.client(m_account.token));
    start();
}

bool Device::signOut()
{
    // The order matters: push first, then dispose, then stop, whose final persist comes after
    // whatever dispose changed in the cache.
    const bool allSent = awaitTask(m_engine->signOut(), 30000);
    m_engine->dispose();
    stop();
    return allSent;
}

void Device::startEngine(const QString& userId, std::shared_ptr<ListRepository> repository)
{
    // The previous engine must finish its writes before a second store opens the same file.
    stop();
    m_prefs = std::make_unique<FilePreferencesStore>(m_dir.filePath("preferences.json"));
    awaitFuture(m_prefs->open());
    m_cache = std::make_shared<SharedPrefsCacheStore>(*m_prefs, m_clock);
    m_engine = std::make_shared<DeviceEngine>(userId, std::move(repository), m_cache, std::chrono::seconds(20),
                                              m_clock, m_random);
    // The observer and the notice handler are attached before the engine starts, so its first run
    // is recorded too.
    m_engine->setOperationObserver(&m_outcomes);
    QObject::connect(m_engine.get(), &OfflineSync::changed, m_engine.get(), [this] {
        const auto& notice = m_engine->notice();
        // The signal can fire again while the same notice is still showing, so a repeat of the
        // last entry is skipped. Shown A, A, B, A, the log holds A, B, A.
        if (notice && (m_notices.empty() || m_notices.back() != *notice))
            m_notices.push_back(*notice);
    });
    awaitTask(m_engine->start(), 30000);
    awaitFuture(m_engine->persist());
    settleEvents();
}

LiveUpdates& Device::startLiveUpdates(std::shared_ptr<AppLifecycle> lifecycle)
{
    m_live = std::make_unique<LiveUpdates>(m_engine, m_repository, m_clock, std::move(lifecycle));
    return *m_live;
}

void Device::stop()
{
    // Goes first because it was given the engine and would otherwise keep it alive past the reset
    // below.
    m_live.reset();
    if (!m_engine)
        return;
    awaitFuture(m_engine->persist());
    settleEvents();
    m_engine.reset();
    m_cache.reset();
    m_prefs.reset(); // waits for its last save
    settleEvents();
}

void Device::sync()
{
    // A run in progress (started by an edit) may have begun before the last
    // change of connection; the run waited for here starts afterwards.
    if (m_engine->isRunning())
        awaitFuture(m_engine->sync());
    awaitFuture(m_engine->sync());
    awaitFuture(m_engine->persist());
    settleEvents();
}

void Device::setOnline(bool online)
{
    m_proxy.setOffline(!online);
}

ListData Device::projected() const
{
    return projectedData(*m_engine);
}

ListData Device::onService() const
{
    // Uses the direct repository, so it works even while the device's connection is cut.
    return fetchServiceData(*m_direct);
}

// Gives the first match. A missing name marks the test as failed but doesn't end it: the caller
// goes on with an empty record. The item, store and section lookups behave alike.
ShoppingList Device::list(const QString& name) const
{
    for (const auto& list : m_engine->lists()) {
        if (list.name == name)
            return list;
    }
    ADD_FAILURE() << "no list " << name.toStdString();
    return {};
}

ListItem Device::item(const QString& listId, const QString& name) const
{
    for (const auto& item : m_engine->itemsFor(listId)) {
        if (item.name == name)
            return item;
    }
    ADD_FAILURE() << "no item " << name.toStdString();
    return {};
}

// For tests that expect an absence: unlike item(), it records no failure.
bool Device::hasItem(const QString& listId, const QString& name) const
{
    const auto items = m_engine->itemsFor(listId);
    return std::any_of(items.begin(), items.end(), [&](const ListItem& i) { return i.name == name; });
}

Store Device::store(const QString& listId, const QString& name) const
{
    for (const auto& store : m_engine->storesFor(listId)) {
        if (store.name == name)
            return store;
    }
    ADD_FAILURE() << "no store " << name.toStdString();
    return {};
}

Section Device::section(const QString& listId, const QString& name) const
{
    for (const auto& section : m_engine->sectionsFor(listId)) {
        if (section.name == name)
            return section;
    }
    ADD_FAILURE() << "no section " << name.toStdString();
    return {};
}
