#pragma once

#include "support/fault_proxy.h"
#include "support/list_data.h"
#include "support/reference_service.h"

#include "vantrel_core/platform/file_preferences_store.h"
#include "vantrel_core/platform/random_source.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"
#include "vantrel_pantrix/features/offline/operation_observer.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

class AppLifecycle;
class Clock;
class ListRepository;
class LiveUpdates;

/// The engine with its cache writes reachable, so a test can wait for them.
class DeviceEngine final : public OfflineSync {
public:
    using OfflineSync::OfflineSync;
    using OfflineSync::persist;
};

/// What became of each operation that left the outbox after being sent or
/// skipped ("kind outcome: detail", folded ones left out), in order.
class OutcomeLog final : public OperationObserver {
public:
    void operationQueued(const OperationReport&) override {}
    void operationSettled(const OperationReport& op, OperationOutcome outcome, const QString& detail) override;

    std::vector<QString> entries;
};

/// One device of a person: its own preferences file, cache and sync engine,
/// talking to the reference service through a proxy whose connection the
/// test can cut. Syncs happen when the engine asks for one (after an edit) or
/// when the test calls `sync`; the engine's timer runs on the test's clock.
class Device {
public:
    Device(ReferenceService& service, Clock& clock, ServiceAccount account);
    ~Device();

    /// Starts a new engine over the stored copy (the first start, or the app
    /// started again after `stop`) and waits for its first run.
    void start();
    /// Starts a guest engine over the same file (nobody signed in).
    void startAsGuest();
    /// Another person (or the same one again) signs in on this device with the
    /// given session; from now on the device is theirs.
    void signInAs(ServiceAccount account);
    /// Signs out as the main menu does: pushes what it can, then the engine is
    /// disposed (it copies the account's data into the guest slot) and stopped.
    /// Gives whether every edit reached the service.
    bool signOut();
    /// The app ends without signing out: the engine goes, the file stays.
    void stop();
    /// One sync run that starts now, waited for with its cache writes (after
    /// the run in progress, if any).
    void sync();
    /// Keeps a live-updates request open while `lifecycle` is in the
    /// foreground, until the engine stops.
    LiveUpdates& startLiveUpdates(std::shared_ptr<AppLifecycle> lifecycle);
    /// Cuts or restores the connection to the service.
    void setOnline(bool online);
    /// The connections opened from now on take these faults in order.
    void queueFault(FaultProxy::Fault fault) { m_proxy.pushFault(fault); }

    DeviceEngine& engine() { return *m_engine; }
    const ServiceAccount& account() const { return m_account; }
    /// Every notice the engine showed, in order.
    const std::vector<QString>& notices() const { return m_notices; }
    /// What became of the operations this device sent.
    const std::vector<QString>& outcomes() const { return m_outcomes.entries; }

    /// The projection of the engine and, fetched independently over HTTP, the
    /// service's data for this device's account.
    ListData projected() const;
    ListData onService() const;

    // Records of the projection, found by name (a test failure when missing).
    ShoppingList list(const QString& name) const;
    ListItem item(const QString& listId, const QString& name) const;
    Store store(const QString& listId, const QString& name) const;
    Section section(const QString& listId, const QString& name) const;
    bool hasItem(const QString& listId, const QString& name) const;

private:
    void startEngine(const QString& userId, std::shared_ptr<ListRepository> repository);

    ReferenceService& m_service;
    Clock& m_clock;
    ServiceAccount m_account;
    QTemporaryDir m_dir;
    FaultProxy m_proxy;
    SystemRandomSource m_random;
    std::shared_ptr<ListRepository> m_repository;
    std::shared_ptr<ListRepository> m_direct;
    std::unique_ptr<FilePreferencesStore> m_prefs;
    std::shared_ptr<CacheStore> m_cache;
    std::shared_ptr<DeviceEngine> m_engine;
    std::unique_ptr<LiveUpdates> m_live;
    std::vector<QString> m_notices;
    OutcomeLog m_outcomes;
};

/// Runs queued events until nothing is left to do right now.
void settleEvents();
/// Waits for a future on a nested event loop.
void awaitFuture(QFuture<void> future);
