#pragma once

#include "vantrel_pantrix/features/offline/cache_store.h"
#include "vantrel_pantrix/features/offline/check_offs.h"
#include "vantrel_pantrix/features/offline/operation_words.h"
#include "vantrel_pantrix/features/offline/outbox.h"
#include "vantrel_pantrix/features/offline/projected_items.h"
#include "vantrel_core/service_limits.h"

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QSet>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class ApiException;
class Clock;
class ListRepository;
struct SyncChanges;
class OneShotTimer;
class RandomSource;

/// An edit that cannot be made in the engine's state (a guest creating a list).
class SyncStateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

/// base + " " + n for the smallest n from 1 whose text is not among `names`.
QString nextDefaultName(const QString& base, const std::vector<QString>& names);

/// The offline-first engine of one user key. It owns the user's copy of the
/// service's data and the outbox, applies every edit at once, persists the copy
/// after every change and, in the background, pushes the outbox to the service
/// and pulls what changed there. `changed` tells the screens of every change.
class OfflineSync : public QObject, public std::enable_shared_from_this<OfflineSync> {
    Q_OBJECT
public:
    static constexpr double backoffFactor = 1.5;
    static constexpr std::chrono::microseconds maxDelay = std::chrono::hours(1);
    static constexpr int maxUncheckedItems = pantrix::limits::uncheckedItemsPerList;
    static constexpr int maxStoresPerList = pantrix::limits::storesPerList;
    static constexpr int maxSectionsPerStore = pantrix::limits::sectionsPerStore;
    /// How long after an edit its snapshot is written: the edits made meanwhile are
    /// stored by the same write, and the write stays out of the frame that shows the edit.
    static constexpr std::chrono::milliseconds editWriteDelay = std::chrono::milliseconds(250);
    static inline const QString guestUserId = QStringLiteral("guest");
    static inline const QString guestListId = QStringLiteral("local");
    /// Rules reported for the guest slot's operations when its data is adopted.
    static inline const QString adoptedRule = QStringLiteral("adopted as new operations of the signed-in account");
    static inline const QString notAdoptedRule = QStringLiteral("another account's change is not adopted");

    /// `repository` is null for the guest, who never talks to the service.
    OfflineSync(QString userId, std::shared_ptr<ListRepository> repository, std::shared_ptr<CacheStore> cacheStore,
                std::chrono::milliseconds syncInterval, Clock& clock, RandomSource& random);
    ~OfflineSync() override;

    /// Loads the cached copy, takes in guest data and starts syncing.
    QCoro::Task<> start();
    /// Asks for a sync now, first starting the cache write an edit left due; the
    /// completion of the run that will do it.
    QFuture<void> sync();
    /// Foreground or not: the timer runs only in the foreground.
    void setActive(bool active);
    /// Pushes what it can and persists; true when every edit reached the service.
    QCoro::Task<bool> signOut();
    void dismissNotice();
    /// Tells `observer` (not owned; null for none) what becomes of every operation:
    /// queued, sent, refused, skipped or folded away.
    void setOperationObserver(OperationObserver* observer) { m_outbox.setObserver(observer); }
    /// Sets how long after an edit its snapshot is written; zero writes at once.
    void setEditWriteDelay(std::chrono::milliseconds delay) { m_editWriteDelay = delay; }
    /// Starts at once the write an edit left due, if any: the completion of every
    /// cache write queued so far. `dispose` does it too, so the container that
    /// drops the engine (a new user key, the app quitting) loses no edit.
    QFuture<void> flushWrites();
    /// Final: flushes the due write, copies the account's data to the guest slot, then notifies and schedules nothing.
    void dispose();

    // State for the screens.
    const QString& userId() const { return m_userId; }
    bool isGuest() const { return m_userId == guestUserId; }
    bool isLoaded() const { return m_serverLists.has_value(); }
    bool offline() const { return m_offline; }
    const std::optional<QString>& notice() const { return m_notice; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    int pendingCount() const { return int(m_outbox.all().size()); }
    bool isDisposed() const { return m_disposed; }
    bool isRunning() const { return m_running.has_value(); }
    /// Guest data found at start waits for adoption.
    bool hasPendingGuest() const { return m_pendingGuest.has_value(); }
    std::optional<UtcTime> lastSyncAt() const { return m_lastSyncAt; }
    /// The "version" of the last successful pull; none before the first.
    std::optional<qint64> serverVersion() const { return m_serverVersion; }
    /// The current back-off delay.
    std::chrono::microseconds delay() const { return m_delay; }
    const Outbox& outbox() const { return m_outbox; }
    /// Words for the queued operations, starting from the names the service holds.
    OperationWords operationWords() const;

    // Projections: the service's copy with the outbox replayed over it.
    std::vector<ShoppingList> lists() const;
    std::vector<ListItem> itemsFor(const QString& listId) const;
    /// The items `itemsFor` gives, without a copy: valid until the next change.
    const std::vector<ListItem>& projectedItems(const QString& listId) const;
    /// An item of the list as projected, or null: valid until the next change.
    const ListItem* projectedItem(const QString& listId, const QString& itemId) const;
    /// Whether the projection lists item `a` before item `b` (`itemsFor`'s order).
    bool projectedBefore(const QString& listId, const QString& a, const QString& b) const;
    /// The version of the list's projected items: it changes with them.
    quint64 projectedVersion(const QString& listId) const;
    /// The ids of the list's items that changed since that version; none when the
    /// whole list may have changed (a reader then reads it all again).
    std::optional<QSet<QString>> projectedChangesSince(const QString& listId, quint64 version) const;
    std::vector<Store> storesFor(const QString& listId) const;
    std::vector<Section> sectionsFor(const QString& listId) const;
    int uncheckedCount(const QString& listId) const;
    CheckOffCounts checkOffCounts() const;
    CheckHistory checkHistory() const;
    QMap<QString, CheckedPlace> checkedPlaces() const;
    /// The three statistics maps in one computation, for readers that need all of them;
    /// kept while no edit changes a checked item or the names of sections.
    CheckOffs checkOffStats() const;

    // Edit commands. Each does nothing before the copy is loaded and refuses silently.
    std::optional<QString> addItem(const QString& listId, const QString& name,
                                   const std::optional<QString>& sectionName = std::nullopt,
                                   const std::optional<QString>& storeId = std::nullopt);
    bool createStore(const QString& listId, const QString& name);
    /// Creates the list on the service at once. Throws SyncStateError for the guest,
    /// and the service's errors.
    QCoro::Task<ShoppingList> createList(QString name);
    void deleteItem(const QString& listId, const ListItem& item);
    void setNotes(const QString& listId, const ListItem& item, const std::optional<QString>& notes);
    void setNotesById(const QString& listId, const QString& itemId, const std::optional<QString>& currentNotes,
                      const std::optional<QString>& notes);
    void renameItem(const QString& listId, const ListItem& item, const QString& name);
    void setChecked(const QString& listId, const ListItem& item, bool checked);
    void moveItem(const QString& listId, const ListItem& item, const std::optional<QString>& storeId,
                  const std::optional<QString>& sectionId, bool unsectioned = false);
    void moveItemToList(const QString& listId, const ListItem& item, const QString& targetListId);
    void moveItemToNewSection(const QString& listId, const ListItem& item, const QString& storeId);
    void moveItemToNewStore(const QString& listId, const ListItem& item);
    void restoreItemPlacement(const QString& listId, const ListItem& item, const std::optional<QString>& sectionName,
                              const std::optional<QString>& storeId);
    void nameUnknownStore(const QString& listId, const std::vector<ListItem>& items, const QString& name);
    void sectionUnsectionedItems(const QString& listId, const QString& storeId, const std::vector<ListItem>& items,
                                 const QString& name);
    void renameList(const ShoppingList& list, const QString& name);
    void deleteList(const ShoppingList& list);
    void renameStore(const QString& listId, const Store& store, const QString& name);
    void deleteStore(const QString& listId, const Store& store);
    void renameSection(const QString& listId, const Section& section, const QString& name);

    // Batch commands (offline_sync_batch.cpp): the same operations as their
    // single forms, told to the screens and stored once.
    /// One item of a batch add; a store that is not on the list is replaced by the default store.
    struct NewItem {
        QString name;
        std::optional<QString> notes = std::nullopt;
        std::optional<QString> sectionName = std::nullopt;
        std::optional<QString> storeId = std::nullopt;
        bool checked = false;
        /// Kept out of every store (the Unknown Store); store and section are ignored.
        bool unfiled = false;
    };
    /// Adds every item, or none when the unchecked ones would take the list past
    /// 1000 unchecked items (or a name is blank): the new ids in order, empty when refused.
    std::vector<QString> addItems(const QString& listId, const std::vector<NewItem>& items);
    /// Deletes the items of the list that are still there.
    void deleteItems(const QString& listId, const QStringList& itemIds);
    /// The store an add without a known store goes to; none when the list has no
    /// store (the add then makes a "Grocery" store).
    std::optional<QString> defaultStoreFor(const QString& listId) const;

signals:
    void changed();

protected:
    // The steps of a sync run. Each may throw; an error it does not handle ends the run.
    /// Sends queued operations; true when the outbox was drained.
    virtual QCoro::Task<bool> pushOutbox();
    /// Fetches and merges what changed on the service; true when something changed.
    virtual QCoro::Task<bool> pullChanges();
    /// Adopts waiting guest data; true when some was adopted.
    virtual QCoro::Task<bool> adoptGuestData();
    /// Takes the guest snapshot found at start.
    virtual void receiveGuestSnapshot(CacheSnapshot snapshot);

    void notifyChanged();
    void edited();
    /// The state before an edit of single items of a list, taken before its first change.
    struct ItemEdit {
        QString listId;
        ProjectedItems::Stamp before;
    };
    ItemEdit beginItemEdit(const QString& listId) const;
    /// `edited`, after an edit that changed only these items of the list: the
    /// projection re-projects just them.
    void editedItems(const ItemEdit& edit, const QStringList& itemIds);
    /// Writes a snapshot taken now; a write an edit left due is this one.
    QFuture<void> persist();
    /// Leaves a write due in `editWriteDelay` (at once when zero or disposed); a
    /// write already due takes this change too. The sync's push waits for it.
    void persistSoon();
    void applyState(const CacheSnapshot& snapshot);
    /// Runs `step` after every earlier cache write; its failure is ignored.
    QFuture<void> appendToPersistChain(std::function<QCoro::Task<>()> step);
    CacheSnapshot snapshotNow() const;
    /// `checkOffStats` computed afresh; `timed`, when given, is cleared when an item
    /// checked without a time counts at the time now.
    CheckOffs computeCheckOffStats(bool* timed = nullptr) const;

    const QString m_userId;
    const std::chrono::microseconds m_syncInterval;
    std::shared_ptr<ListRepository> m_repository;
    std::shared_ptr<CacheStore> m_cacheStore;
    Clock& m_clock;
    RandomSource& m_random;
    Outbox m_outbox;
    std::optional<QString> m_owner;
    /// Kept with `m_owner` in every snapshot (see CacheSnapshot::ownerLocalIds).
    std::optional<std::vector<QString>> m_ownerLocalIds;
    std::optional<std::vector<ShoppingList>> m_serverLists;
    ListMap<ListItem> m_serverItems;
    ListMap<Store> m_serverStores;
    ListMap<Section> m_serverSections;
    std::optional<CacheSnapshot> m_pendingGuest;
    bool m_offline = false;
    std::optional<QString> m_notice;
    std::optional<QString> m_lastError;

private:
    /// `sync()` without starting the due write: an edit's run waits for it.
    QFuture<void> startSync();
    QCoro::Task<> runSync(std::shared_ptr<QPromise<void>> done);
    void scheduleAfterSync(bool changed);
    void schedule(std::chrono::microseconds delay);
    std::shared_ptr<OfflineSync> keepAlive();

    ProjectedItems::Stamp projectionStamp() const;
    /// The list's projection, brought up to date.
    const ProjectedItems& projected(const QString& listId) const;
    // By list id; a map, so that a reference stays valid while other lists are added.
    mutable std::map<QString, ProjectedItems> m_projected;
    /// The statistics and the state they were computed from: the service's items,
    /// sections and lists, and the outbox (advanced past edits of unchecked items).
    struct StatsStamp {
        quint64 items = 0;
        quint64 sections = 0;
        quint64 outbox = 0;
        std::vector<ShoppingList> lists;
        bool operator==(const StatsStamp&) const = default;
    };
    StatsStamp statsStamp() const;
    mutable std::optional<std::pair<StatsStamp, CheckOffs>> m_stats;

    // Command helpers.
    qint64 versionOf(const QString& listId, const QString& itemId) const;
    /// The store's section of that name, made when missing; none when the
    /// store has no room for another section.
    std::optional<QString> sectionIdFor(const QString& listId, const QString& storeId, const QString& name);
    bool storeHasRoom(const QString& listId) const;
    bool sectionHasRoom(const QString& listId, const QString& storeId) const;
    QString targetStoreId(const QString& listId);
    std::optional<QString> sectionNameOf(const QString& listId, const std::optional<QString>& sectionId) const;
    void queueMove(const QString& listId, const ListItem& item, const std::optional<QString>& storeId,
                   const std::optional<QString>& sectionId);
    QString newClientId();

    bool m_again = false;
    bool m_disposed = false;
    bool m_active = true;
    std::optional<QFuture<void>> m_running;
    QFuture<void> m_persistChain;
    /// The write an edit left due: its step already waits in `m_persistChain`.
    struct DueWrite;
    std::shared_ptr<DueWrite> m_dueWrite;
    std::unique_ptr<OneShotTimer> m_writeTimer;
    std::chrono::milliseconds m_editWriteDelay = editWriteDelay;
    std::unique_ptr<OneShotTimer> m_timer;
    std::unique_ptr<OneShotTimer> m_firedTimer;
    std::chrono::microseconds m_delay;
    std::optional<UtcTime> m_lastSyncAt;
    std::optional<qint64> m_serverVersion;
    /// The wait the service (or a proxy) asked for when it last turned an operation
    /// away for now; the next scheduled sync waits at least this long.
    std::optional<std::chrono::microseconds> m_retryAfter;
    /// Set when the decision on a refused operation fetched data anew.
    bool m_refusalRefreshed = false;

private:
    /// What became of an operation the push finished with.
    struct Settled {
        OperationOutcome outcome = OperationOutcome::Applied;
        QString detail;
    };
    void reportSettled(const PendingOp& op, const Settled& settled) const;
    /// Tells the observer of a refused operation and what became of it (none: put back).
    void reportRefused(const PendingOp& op, const ApiException& error, const QString& edit, const QString& listName,
                       const std::optional<Settled>& decided) const;
    /// Reports every operation of adopted guest data as settled.
    void reportAdopted(const CacheSnapshot& guest, const QString& source, const QSet<QString>& adoptedItems) const;
    /// Sets the notice and returns the outcome of an operation dropped with it.
    Settled dropWithNotice(const QString& notice, OperationOutcome outcome = OperationOutcome::Dropped);

    // Push (offline_sync_push.cpp): one operation at a time, oldest first.
    QCoro::Task<bool> push(ListRepository& repository);
    QCoro::Task<Settled> send(ListRepository& repository, const PendingOp& op);
    void putServerItem(const QString& listId, const ListItem& item);
    void putServerStore(const QString& listId, const Store& store);
    void putServerSection(const QString& listId, const Section& section);
    void putList(const ShoppingList& list);
    void removeServerItem(const QString& listId, const QString& itemId);
    void removeList(const QString& listId);
    QCoro::Task<> refreshList(ListRepository& repository, QString listId);

    // Refused operations (offline_sync_rejected.cpp).
    /// None when the service could not be reached to decide.
    QCoro::Task<std::optional<Settled>> handleRejected(ListRepository& repository, const PendingOp& op,
                                                      const ApiException& error);
    const ListItem* find(const QString& listId, const QString& itemId) const;
    const Store* findStore(const QString& listId, const QString& storeId) const;
    const Section* findSection(const QString& listId, const QString& sectionId) const;

    // Pull and merge (offline_sync_pull.cpp).
    QCoro::Task<bool> pull(ListRepository& repository);
    void merge(const SyncChanges& changes);

    // Guest data (offline_sync_adopt.cpp).
    bool adoptGuest();
};
