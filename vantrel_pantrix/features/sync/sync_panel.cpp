/*
 * Supplies the sync panel with rows for waiting and refused edits and with its status texts.
 * queuedRows and refusedRows turn edits into keyed rows, and SyncPanelState takes its services
 * from the app's container, connects to their changed signals and refills both models in rebuild.
 * The texts are worked out from the services when asked for, so the changed signal is what tells a
 * view to read them again. A change of the sync engine replaces the whole set of services and
 * connects anew.
 */
#include "sync_panel.h"

#include "vantrel_core/platform/clock.h"
#include "vantrel_pantrix/app.h"
#include "vantrel_pantrix/features/items/intelligence/hidden_suggestions.h"
#include "vantrel_pantrix/features/offline/offline_providers.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"
#include "vantrel_pantrix/features/sync/sync_time_words.h"

#include <QFutureWatcher>
#include <QHash>

// Groups the edits by list, with lists in the order of their first edit and edits in their given
// order. Edits to lists A, B, A come out as A, A, B.
std::vector<QueuedEditRow> queuedRows(const std::vector<EditInWords>& edits)
{
    std::vector<QString> order;
    QHash<QString, std::vector<const EditInWords*>> byList;
    for (const EditInWords& edit : edits) {
        // The lookup creates an empty group for a list not met before, and that emptiness is what
        // puts the list into order exactly once.
        auto& group = byList[edit.listId];
        if (group.empty())
            order.push_back(edit.listId);
        group.push_back(&edit);
    }
    std::vector<QueuedEditRow> rows;
    rows.reserve(edits.size());
    for (const QString& listId : order) {
        // Rows are keyed by list and words; a repeat gets its own key.
        QHash<QString, int> seen;
        const auto& group = byList[listId];
        for (const EditInWords* edit : group) {
            const int repeat = seen[edit->text]++;
            // For list "L1" and the words "Add milk" twice, the keys are "L1\nAdd milk" and
            // "L1\nAdd milk\n1".
            QString key = listId + u'\n' + edit->text;
            if (repeat > 0)
                key += QStringLiteral("\n%1").arg(repeat);
            // All rows of a group take the list name of its first edit. The last field is true for
            // the first row only; it compares pointers, so a later edit with the same words does
            // not match.
            rows.push_back({key, group.front()->listName, edit->text, edit == group.front()});
        }
    }
    return rows;
}

QString refusalActionText(RefusalAction action, bool refreshed)
{
    switch (action) {
    case RefusalAction::Dropped:
        return refreshed ? QStringLiteral("List refreshed; the edit was dropped")
                         : QStringLiteral("The edit was dropped");
    case RefusalAction::AlreadyApplied:
        return refreshed ? QStringLiteral("List refreshed; it had this change already, nothing was lost")
                         : QStringLiteral("It had this change already; nothing was lost");
    case RefusalAction::PutBack:
        return QStringLiteral("Put back, to be sent again with the next sync");
    }
    // Reached only by a value outside the enumeration; each action returns above.
    return {};
}

std::vector<RefusedEditRow> refusedRows(const std::vector<RefusalEntry>& entries, UtcTime now,
                                        const std::function<int(UtcTime)>& localOffset)
{
    std::vector<RefusedEditRow> rows;
    rows.reserve(entries.size());
    QHash<QString, int> seen;
    bool thisRunHeaded = false;
    bool earlierHeaded = false;
    for (const RefusalEntry& entry : entries) {
        RefusedEditRow row;
        const QString base = entry.at.toIso() + u'\n' + entry.edit;
        // Two refusals with the same time text and words would share a key, so the second gets
        // "\n1" added and the third "\n2".
        const int repeat = seen[base]++;
        row.key = repeat == 0 ? base : base + QStringLiteral("\n%1").arg(repeat);
        row.edit = entry.edit;
        row.reason = QStringLiteral("Reason: ") +
                     (entry.reason.isEmpty() ? QStringLiteral("refused with status %1").arg(entry.status)
                                             : entry.reason);
        row.action = refusalActionText(entry.action, entry.refreshed);
        // The offset is asked for each moment separately, since it can differ between them, for
        // example across a change to summer time.
        row.when = whenText(entry.at, localOffset(entry.at), now, localOffset(now));
        // The reference picks the flag of the entry's own group, so each heading appears on that
        // group's first row only. RefusalLog puts new entries in front, which keeps this run's
        // rows together above the earlier ones.
        bool& headed = entry.thisRun ? thisRunHeaded : earlierHeaded;
        if (!headed)
            row.heading = entry.thisRun ? QStringLiteral("This run") : QStringLiteral("Earlier runs");
        headed = true;
        rows.push_back(std::move(row));
    }
    return rows;
}

SyncPanelState::SyncPanelState(QObject* parent)
    : QObject(parent), queuedModel(new QueuedEditsModel(this)), refusedModel(new RefusedEditsModel(this))
{
}

SyncPanelState::~SyncPanelState()
{
    // QObject's destructor would also disconnect, but only after members such as services are
    // destroyed. Doing it here keeps a signal from reaching rebuild in between.
    for (const auto& c : connections)
        disconnect(c);
}

void SyncPanelState::setApp(VantrelPantrixApp* app)
{
    if (appObject == app)
        return;
    appObject = app;
    emit appChanged();
    // The stored listeners hold a reference to the previous app's container, so they go before
    // another one is read.
    subscriptions.clear();
    if (!app)
        return;
    ProviderContainer& container = app->container();
    // Kept as a function because the listener below has to fetch all the services again, not just
    // the engine.
    const auto read = [&container] {
        return Services{container.read(offlineSyncProvider), container.read(refusalLogProvider),
                        container.read(hiddenSuggestionsProvider), container.read(offlinePlatformProvider).clock};
    };
    setServices(read());
    // A change of user brings a new engine, log and hidden items.
    subscriptions.push_back(
        container.listen(offlineSyncProvider, [this, read](const auto&, const auto&) { setServices(read()); }));
}

void SyncPanelState::setServices(Services next)
{
    // Replacing the services may release the old ones while their connection handles are still
    // stored; disconnecting such a handle does nothing.
    services = std::move(next);
    connectServices();
    rebuild();
}

void SyncPanelState::connectServices()
{
    // Without this a service that stays the same would be connected twice and each change would
    // run rebuild twice.
    for (const auto& c : connections)
        disconnect(c);
    connections.clear();
    if (services.sync)
        connections.push_back(connect(services.sync.get(), &OfflineSync::changed, this, &SyncPanelState::rebuild));
    // The log hears of a refusal in the middle of the engine's push, where
    // nothing may read the engine: the panel catches up after it.
    if (services.refusals)
        connections.push_back(connect(services.refusals.get(), &RefusalLog::changed, this, &SyncPanelState::rebuild,
                                      Qt::QueuedConnection));
    if (services.hidden)
        connections.push_back(
            connect(services.hidden.get(), &HiddenSuggestions::changed, this, &SyncPanelState::rebuild));
}

UtcTime SyncPanelState::now() const
{
    return services.clock ? services.clock->now() : UtcTime::systemNow();
}

void SyncPanelState::rebuild()
{
    OfflineSync* engine = services.sync.get();
    if (engine && !engine->isGuest()) {
        OperationWords words = engine->operationWords();
        queuedModel->setEdits(queuedRows(words.describeAll(engine->outbox().all())));
    } else {
        queuedModel->setEdits({});
    }
    if (services.refusals) {
        // Takes its own share of the clock; with no clock the offset is 0 and times are shown in
        // UTC.
        const auto offset = [clock = services.clock](UtcTime at) { return clock ? clock->localOffsetSeconds(at) : 0; };
        refusedModel->setEdits(refusedRows(services.refusals->entries(), now(), offset));
    } else {
        refusedModel->setEdits({});
    }
    // Sent after both models are filled, so a listener finds the new rows.
    emit changed();
}

bool SyncPanelState::guest() const
{
    return services.sync && services.sync->isGuest();
}

bool SyncPanelState::online() const
{
    return services.sync && !services.sync->isGuest() && !services.sync->offline();
}

QString SyncPanelState::statusText() const
{
    // The order decides what is shown: guest() is also false without an engine, so that case comes
    // first, and a running sync hides whether the device is online.
    if (!services.sync)
        return QStringLiteral("Loading…");
    if (guest())
        return QStringLiteral("On this device only");
    if (syncRunning)
        return QStringLiteral("Syncing…");
    return online() ? QStringLiteral("Online") : QStringLiteral("Offline");
}

QString SyncPanelState::lastSyncText() const
{
    if (!services.sync || guest())
        return {};
    const auto at = services.sync->lastSyncAt();
    if (!at)
        return QStringLiteral("Not synced yet since the app started");
    const auto offset = [this](UtcTime t) { return services.clock ? services.clock->localOffsetSeconds(t) : 0; };
    // Read once, so that the current time and its offset belong to the same moment.
    const UtcTime current = now();
    return QStringLiteral("Last synced ") + whenText(*at, offset(*at), current, offset(current));
}

QString SyncPanelState::pendingText() const
{
    if (!services.sync || guest())
        return {};
    // Counted as the offline banner counts them: operations, of which an add
    // and its placement read as one line below.
    const int count = services.sync->pendingCount();
    if (count == 0)
        return QStringLiteral("Every change has been sent.");
    return count == 1 ? QStringLiteral("1 change is waiting to be sent.")
                      : QStringLiteral("%1 changes are waiting to be sent.").arg(count);
}

QString SyncPanelState::guestText() const
{
    return QStringLiteral("You are using the app as a guest: your lists stay on this device and are not synced. "
                          "Sign in to keep them in your account and share them.");
}

QString SyncPanelState::refusedText() const
{
    return refusedModel->rowCount() == 0 ? QStringLiteral("The service has refused none of your edits.") : QString();
}

QStringList SyncPanelState::hiddenNames() const
{
    return services.hidden ? services.hidden->names() : QStringList{};
}

void SyncPanelState::syncNow()
{
    // A second request during a sync is dropped, not queued.
    if (!services.sync || guest() || syncRunning)
        return;
    syncRunning = true;
    emit changed();
    // As a child of the panel the watcher goes with it if the panel is destroyed before the sync
    // ends.
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher] {
        // The watcher is still emitting its own signal here, so it must not be deleted at once.
        watcher->deleteLater();
        syncRunning = false;
        // rebuild emits changed, so the flag has to be cleared first for the status text to leave
        // "Syncing…".
        rebuild();
    });
    // Set only after the connection is made, so that the finished signal of a future that is
    // already done is not missed.
    watcher->setFuture(services.sync->sync());
}

void SyncPanelState::unhide(const QString& name)
{
    // Nothing is rebuilt here; the panel follows when HiddenSuggestions emits changed, which
    // connectServices ties to rebuild.
    if (services.hidden)
        services.hidden->unhide(name);
}
