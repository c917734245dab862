/*
 * Keeps a user's shopping data usable without the service: reads lay the queued operations over
 * the last server copy, and edits go into the outbox, are stored shortly after and are pushed in
 * the background. Loading the cached copy comes first, then the sync loop, where a run pushes,
 * pulls and adopts guest data, and its end sets the timer for the next run. Projections and
 * check-off statistics are cached and compared by revision stamps, so a read recomputes only after
 * something it depends on has moved. Disposal is final, and since it can happen while a coroutine
 * is suspended, the coroutines check for it again after waiting.
 */
#include "offline_sync.h"

#include "vantrel_core/platform/clock.h"
#include "vantrel_pantrix/features/offline/local_projection.h"

#include <QCoroFuture>
#include <QHash>
#include <QPointer>
#include <QPromise>

#include <cmath>

namespace {

QFuture<void> readyFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

} // namespace

QString nextDefaultName(const QString& base, const std::vector<QString>& names)
{
    // Gaps are filled: with base "Store" and the names "Store 1" and "Store 3" the result is
    // "Store 2". The loop ends because `names` is finite.
    for (int n = 1;; ++n) {
        const QString candidate = base + u' ' + QString::number(n);
        if (std::find(names.begin(), names.end(), candidate) == names.end())
            return candidate;
    }
}

OfflineSync::OfflineSync(QString userId, std::shared_ptr<ListRepository> repository,
                         std::shared_ptr<CacheStore> cacheStore, std::chrono::milliseconds syncInterval, Clock& clock,
                         RandomSource& random)
    : m_userId(std::move(userId)), m_syncInterval(syncInterval), m_repository(std::move(repository)),
      m_cacheStore(std::move(cacheStore)), m_clock(clock), m_random(random), m_outbox(clock),
      m_persistChain(readyFuture()), m_delay(syncInterval)
{
}

OfflineSync::~OfflineSync() = default;

std::shared_ptr<OfflineSync> OfflineSync::keepAlive()
{
    // Gives null instead of throwing when no shared_ptr owns the engine, which shared_from_this
    // would not.
    return weak_from_this().lock();
}

QCoro::Task<> OfflineSync::start()
{
    // Held in the coroutine frame, so the engine outlives each suspension below even if its owner
    // lets go of it.
    const auto keep = keepAlive();
    std::optional<CacheSnapshot> own;
    // A failed read counts as no cached copy: `own` stays empty and loading goes on.
    try {
        own = co_await m_cacheStore->read(m_userId);
    } catch (...) {
    }
    if (!m_disposed && own)
        applyState(*own);

    std::optional<CacheSnapshot> guest;
    if (!m_disposed && !isGuest()) {
        try {
            guest = co_await m_cacheStore->read(guestUserId);
        } catch (...) {
        }
    }
    if (guest && !m_disposed)
        receiveGuestSnapshot(std::move(*guest));

    if (isGuest()) {
        // A guest has no service to fetch lists from, so an empty or unloaded copy gets one local
        // list to work in.
        if (!m_disposed && (!m_serverLists || m_serverLists->empty())) {
            m_serverLists = std::vector<ShoppingList>{ShoppingList{guestListId, "Shopping List", "owner", 0}};
            notifyChanged();
            persist();
        }
        co_return;
    }
    co_await sync();
}

QFuture<void> OfflineSync::sync()
{
    // Asked for from outside, a sync sends what is queued now, not after the
    // write delay. (Without a service it is that write.)
    if (m_repository)
        flushWrites();
    return startSync();
}

QFuture<void> OfflineSync::startSync()
{
    if (m_disposed)
        return readyFuture();
    if (!m_repository)
        return persist();
    // The caller shares the future of the current run. The flag makes that run go round once more,
    // provided its push drains the outbox.
    if (m_running) {
        m_again = true;
        return *m_running;
    }
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    const QFuture<void> future = done->future();
    m_running = future; // set first: a run can end before runSync returns
    runSync(done);
    return future;
}

QCoro::Task<> OfflineSync::runSync(std::shared_ptr<QPromise<void>> done)
{
    // A disposed engine still pushes what is queued; keep it alive until the run ends.
    const auto keep = keepAlive();
    notifyChanged();
    bool changed = false;
    try {
        do {
            // Cleared before the push, so that a request arriving during any step of this round
            // sets it again and gets another round. Clearing it after the steps would lose such a
            // request.
            m_again = false;
            const bool drained = co_await pushOutbox();
            // Nothing is pulled until the push reports a drained outbox; otherwise the run ends
            // here and the next scheduled one tries again.
            if (!drained || m_disposed)
                break;
            if (co_await pullChanges()) {
                persist();
                changed = true;
            }
            if (co_await adoptGuestData()) {
                co_await persist();
                auto store = m_cacheStore;
                appendToPersistChain([store]() { return store->clear(); });
                // Another round lets the push send what the adoption queued, within the same run.
                m_again = true;
                changed = true;
            }
        } while (m_again && !m_disposed);
    } catch (const std::exception& error) {
        // A message that is already set is kept, not replaced by this general one.
        if (!m_lastError)
            m_lastError = QStringLiteral("Sync failed: ") + QString::fromUtf8(error.what());
    }
    // Cleared before the notification and before the promise finishes, so a listener or waiter
    // that asks for a sync starts a new run instead of joining this finished one. The time below
    // is set after failed runs too.
    m_running.reset();
    m_lastSyncAt = m_clock.now();
    scheduleAfterSync(changed);
    notifyChanged();
    done->finish();
}

void OfflineSync::scheduleAfterSync(bool changed)
{
    if (changed) {
        m_delay = m_syncInterval;
    } else {
        // Quiet or failed runs stretch the delay by half: from 10 s to 15 s, then 22.5 s, up to
        // one hour. A run that changed something starts again from the interval.
        const double grown = std::round(double(m_delay.count()) * backoffFactor);
        m_delay = grown > double(maxDelay.count()) ? maxDelay : std::chrono::microseconds(qint64(grown));
    }
    std::chrono::microseconds next = m_delay;
    // The requested wait is used once and then forgotten, and is itself capped at an hour. With a
    // delay of 15 s, a wait of 60 s gives 60 s and a wait of two hours gives one hour; `m_delay`
    // stays at 15 s.
    if (const auto wait = std::exchange(m_retryAfter, std::nullopt))
        next = std::max(next, std::min(*wait, std::chrono::microseconds(maxDelay)));
    schedule(next);
}

void OfflineSync::schedule(std::chrono::microseconds delay)
{
    if (m_timer)
        m_timer->stop();
    m_timer.reset();
    // An interval of zero or less turns timed syncs off; syncs that are asked for still run.
    if (m_disposed || !m_active || !m_repository || m_syncInterval <= std::chrono::microseconds::zero())
        return;
    m_timer = m_clock.createTimer();
    // Rounds to the nearest millisecond: 1499 µs becomes 1 ms and 1500 µs becomes 2 ms.
    const auto millis = std::chrono::milliseconds((delay.count() + 500) / 1000);
    m_timer->start(millis, [this] {
        // Forget the timer, but keep the object alive: its callback is running.
        m_firedTimer = std::move(m_timer);
        sync();
    });
}

void OfflineSync::setActive(bool active)
{
    if (m_disposed || active == m_active)
        return;
    m_active = active;
    if (!active) {
        // An app in the background may be ended without being asked.
        flushWrites();
        if (m_timer)
            m_timer->stop();
        m_timer.reset();
        return;
    }
    m_delay = m_syncInterval;
    // The current run sets the timer itself when it ends, now that the engine is active.
    if (m_running)
        return;
    const UtcTime now = m_clock.now();
    // With an interval of 30 s and a last run 12 s ago, the next is due in 18 s. An older run, or
    // none, means a sync at once.
    if (m_lastSyncAt && now - *m_lastSyncAt < m_syncInterval)
        schedule(m_syncInterval - (now - *m_lastSyncAt));
    else
        sync();
}

QCoro::Task<bool> OfflineSync::signOut()
{
    const auto keep = keepAlive();
    co_await sync();
    // Stores the outbox as the sync left it, so edits that were not sent are still in the cache
    // when this returns false.
    co_await persist();
    co_return m_outbox.isEmpty();
}

void OfflineSync::dismissNotice()
{
    m_notice.reset();
    notifyChanged();
}

void OfflineSync::dispose()
{
    flushWrites();
    // Guest data still waiting for adoption must not be overwritten by this copy. The disposed
    // check keeps a second call from writing again.
    if (!m_disposed && !isGuest() && m_serverLists && !m_pendingGuest) {
        // The signed-out person keeps working on the same data as the guest.
        CacheSnapshot snapshot = snapshotNow();
        snapshot.owner = m_userId;
        // The items this account has not sent yet stay its own: whoever signs in
        // next takes over only what is made from now on, while nobody is signed in.
        std::vector<QString> unsent;
        for (const auto& op : snapshot.ops) {
            if (const auto* add = dynamic_cast<const AddItemOp*>(op.get()))
                unsent.push_back(localIdFor(add->clientId));
        }
        snapshot.ownerLocalIds = std::move(unsent);
        auto store = m_cacheStore;
        // Captures the store and the snapshot by value, not the engine, so the step itself does
        // not depend on the engine's lifetime.
        appendToPersistChain([store, snapshot]() { return store->write(guestUserId, snapshot); });
    }
    m_disposed = true;
    if (m_timer)
        m_timer->stop();
    m_timer.reset();
    disconnect(this, &OfflineSync::changed, nullptr, nullptr);
}

void OfflineSync::notifyChanged()
{
    if (!m_disposed)
        emit changed();
}

void OfflineSync::edited()
{
    m_delay = m_syncInterval;
    notifyChanged();
    persistSoon();
    // Without a service a sync only stores, which is now due. The run's push
    // waits for that write.
    if (m_repository)
        startSync();
}

CacheSnapshot OfflineSync::snapshotNow() const
{
    CacheSnapshot snapshot;
    // A copy that was not loaded is stored as an empty vector, so a snapshot does not tell the two
    // apart.
    snapshot.lists = m_serverLists.value_or(std::vector<ShoppingList>{});
    snapshot.items = m_serverItems;
    snapshot.stores = m_serverStores;
    snapshot.sections = m_serverSections;
    snapshot.ops = m_outbox.copyAll();
    snapshot.owner = m_owner;
    snapshot.ownerLocalIds = m_ownerLocalIds;
    return snapshot;
}

void OfflineSync::applyState(const CacheSnapshot& snapshot)
{
    m_owner = snapshot.owner;
    m_ownerLocalIds = snapshot.ownerLocalIds;
    // From here on the copy counts as loaded, even when the snapshot has no lists. Listeners are
    // told only after the outbox is restored too, so they never project half of a state.
    m_serverLists = snapshot.lists;
    m_serverItems = snapshot.items;
    m_serverStores = snapshot.stores;
    m_serverSections = snapshot.sections;
    m_outbox.restore(snapshot.ops);
    notifyChanged();
}

std::vector<ShoppingList> OfflineSync::lists() const
{
    return projectLists(m_serverLists.value_or(std::vector<ShoppingList>{}), m_outbox.all());
}

std::vector<ListItem> OfflineSync::itemsFor(const QString& listId) const
{
    return projected(listId).items();
}

ProjectedItems::Stamp OfflineSync::projectionStamp() const
{
    return {m_serverItems.revision(), m_outbox.revision()};
}

const ProjectedItems& OfflineSync::projected(const QString& listId) const
{
    ProjectedItems& items = m_projected[listId];
    const ProjectedItems::Stamp stamp = projectionStamp();
    // Rebuilds only when the server items or the outbox have moved since the last read; otherwise
    // the kept projection is returned.
    if (!items.holds(stamp))
        items.rebuild(listId, m_serverItems.at(listId), m_outbox.all(), stamp);
    return items;
}

const std::vector<ListItem>& OfflineSync::projectedItems(const QString& listId) const
{
    return projected(listId).items();
}

const ListItem* OfflineSync::projectedItem(const QString& listId, const QString& itemId) const
{
    return projected(listId).find(itemId);
}

bool OfflineSync::projectedBefore(const QString& listId, const QString& a, const QString& b) const
{
    return projected(listId).isBefore(a, b);
}

quint64 OfflineSync::projectedVersion(const QString& listId) const
{
    return projected(listId).version();
}

std::optional<QSet<QString>> OfflineSync::projectedChangesSince(const QString& listId, quint64 version) const
{
    return projected(listId).changedSince(version);
}

OfflineSync::ItemEdit OfflineSync::beginItemEdit(const QString& listId) const
{
    // Brings the projection up to the state before the edit; `editedItems` can patch only a
    // projection that carries exactly that stamp.
    projected(listId);
    return {listId, projectionStamp()};
}

void OfflineSync::editedItems(const ItemEdit& edit, const QStringList& itemIds)
{
    const ProjectedItems::Stamp stamp = projectionStamp();
    const auto cached = m_projected.find(edit.listId);
    // Patching needs a projection still at the state before the edit, and server items that have
    // not moved since. In other cases nothing is patched, and the next read rebuilds the list.
    if (cached != m_projected.end() && !cached->second.holds(stamp) && cached->second.holds(edit.before)
        && stamp.server == edit.before.server) {
        ProjectedItems& items = cached->second;
        const std::vector<ListItem>& server = m_serverItems.at(edit.listId);
        const OpList ops = m_outbox.all();
        bool checkedTouched = false;
        bool patched = true;
        for (const QString& itemId : itemIds) {
            if (!items.patch(server, ops, itemId, stamp)) {
                // A projection patched for only some of the items must not be read, so it is
                // dropped for a full rebuild.
                items.invalidate();
                patched = false;
                break;
            }
            checkedTouched = checkedTouched || items.patchedChecked();
        }
        // Edits of unchecked items leave the check-off statistics as they were.
        if (patched && !checkedTouched && m_stats) {
            // Rebuilds the stamp from before the edit by putting the old outbox revision into the
            // current one. If the statistics carry it, say with outbox revision 7, they move on to
            // the new revision, say 8, and stay usable. If lists, sections or items differ as
            // well, they keep their old stamp and are computed again.
            StatsStamp before = statsStamp();
            before.outbox = edit.before.outbox;
            if (m_stats->first == before)
                m_stats->first.outbox = stamp.outbox;
        }
    }
    edited();
}

std::vector<Store> OfflineSync::storesFor(const QString& listId) const
{
    return projectStores(m_serverStores.at(listId), m_outbox.all(), listId);
}

std::vector<Section> OfflineSync::sectionsFor(const QString& listId) const
{
    return projectSections(m_serverSections.at(listId), m_outbox.all(), listId);
}

int OfflineSync::uncheckedCount(const QString& listId) const
{
    return projected(listId).uncheckedCount();
}

OfflineSync::StatsStamp OfflineSync::statsStamp() const
{
    // Lists are copied whole and compared by value, while the other parts compare by revision.
    return {m_serverItems.revision(), m_serverSections.revision(), m_outbox.revision(),
            m_serverLists.value_or(std::vector<ShoppingList>{})};
}

CheckOffs OfflineSync::checkOffStats() const
{
    StatsStamp stamp = statsStamp();
    if (m_stats && m_stats->first == stamp)
        return m_stats->second;
    bool timed = true;
    CheckOffs stats = computeCheckOffStats(&timed);
    // An item checked without a time counts now: such statistics change with the time.
    if (timed)
        m_stats.emplace(std::move(stamp), stats);
    else
        m_stats.reset();
    return stats;
}

CheckOffs OfflineSync::computeCheckOffStats(bool* timed) const
{
    // Read once, so that one computation uses a single time throughout.
    const UtcTime now = m_clock.now();
    std::vector<ListItem> items;
    for (const auto& list : lists()) {
        for (const ListItem& item : projectedItems(list.id)) {
            if (item.checked)
                items.push_back(item);
            if (item.checked && !item.checkedAt && timed)
                *timed = false;
        }
    }
    // Section names by id, per list, built on first need.
    QHash<QString, QHash<QString, QString>> sectionNames;
    const auto sectionName = [&](const ListItem& item) -> std::optional<QString> {
        auto names = sectionNames.find(item.listId);
        if (names == sectionNames.end()) {
            QHash<QString, QString> byId;
            for (const auto& section : sectionsFor(item.listId))
                byId.insert(section.id, section.name);
            names = sectionNames.insert(item.listId, std::move(byId));
        }
        // `sectionId` is dereferenced without a check, so this may be called only for an item that
        // has one. An id not among the list's projected sections gives no name.
        const auto found = names->constFind(*item.sectionId);
        return found == names->constEnd() ? std::nullopt : std::optional<QString>(*found);
    };
    return computeCheckOffs(items, sectionName, now);
}

CheckOffCounts OfflineSync::checkOffCounts() const
{
    return checkOffStats().counts;
}

CheckHistory OfflineSync::checkHistory() const
{
    return checkOffStats().history;
}

QMap<QString, CheckedPlace> OfflineSync::checkedPlaces() const
{
    return checkOffStats().places;
}
