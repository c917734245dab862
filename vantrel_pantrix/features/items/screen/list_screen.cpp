/*
 * Keeps the list screen in step with the sync engine and turns its gestures into engine calls.
 * `setApp` collects the services and `setServices` connects to them; an engine change then reaches
 * `engineUpdated`, which falls back to `rebuild` when `regroupChanged` returns false, and both
 * paths end in `afterGrouping`, which updates the add field. Two memos, the check-off statistics
 * and the unchecked names, serve the add field between changes and must be reset whenever their
 * source changes. Deletes and moves put notices with an Undo into `waitingNotices`, from which the
 * snack bar shows one at a time.
 */
#include "vantrel_pantrix/features/items/screen/list_screen.h"

#include "vantrel_core/collapsed_groups.h"
#include "vantrel_core/platform/clock.h"
#include "vantrel_core/platform/router.h"
#include "vantrel_pantrix/core/account_menu.h"
#include "vantrel_pantrix/app.h"
#include "vantrel_pantrix/app_providers.h"
#include "vantrel_pantrix/core/group_keys.h"
#include "vantrel_pantrix/core/section_order_reorder.h"
#include "vantrel_pantrix/core/section_order_store.h"
#include "vantrel_core/api_exception.h"
#include "vantrel_pantrix/features/items/intelligence/category_guess.h"
#include "vantrel_pantrix/features/items/dialogs/move_item_dialog.h"
#include "vantrel_pantrix/features/items/intelligence/hidden_suggestions.h"
#include "vantrel_pantrix/features/items/intelligence/suggestions_providers.h"
#include "vantrel_pantrix/features/offline/offline_providers.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"

#include <QFutureWatcher>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// Returns a copy, so the result outlives a vector that was passed in as a temporary.
template <class T>
std::optional<T> findById(const std::vector<T>& records, const QString& id)
{
    for (const T& record : records)
        if (record.id == id)
            return record;
    return std::nullopt;
}

// How long a checked item stays in the Recently Checked Off group.
constexpr std::chrono::microseconds checkedShownFor = std::chrono::hours(24);

// Stands in for the clock service while `services.clock` is null; see `currentTime`.
UtcTime systemNow()
{
    static SystemClock clock;
    return clock.now();
}

// Gives nothing for a value that holds no `ListItem`, which lets the drop handlers ignore such
// drags.
std::optional<ListItem> itemOf(const QVariant& value)
{
    if (value.canConvert<ListItem>())
        return value.value<ListItem>();
    return std::nullopt;
}

} // namespace

// The callbacks handed to the child objects read `services` and `id` when they run, so a later
// change of engine or list needs no new wiring. All of them have to cope with a missing engine,
// because the screen exists before `setApp` is called.
ListScreenState::ListScreenState(QObject* parent)
    : QObject(parent), screenModel(new ListScreenModel(this)),
      addFieldModel(new AddFieldModel(
          [this](const QString& text, qsizetype limit) -> QList<Suggestion> {
              OfflineSync* engine = sync();
              if (!engine)
                  return {};
              // This and `stats` are references into the memos. They hold until the next reset, so
              // they must not be kept beyond this call.
              const QSet<QString>& excluded = uncheckedNames();
              const CheckOffs& stats = checkOffs();
              // Text made of blanks counts as empty: it gets the likely items, worked out from the
              // check-off history and the time, rather than a search.
              if (!text.trimmed().isEmpty())
                  return buildSuggestions(services.catalog, stats.counts, text, excluded, limit, stats.places);
              const UtcTime now = currentTime();
              // Items the account hid are left out of this offer only.
              QSet<QString> offered = excluded;
              if (services.hidden)
                  offered.unite(services.hidden->keys());
              return likelySuggestions(services.catalog, stats.history, now, offered, limit, stats.places);
          },
          [this](const QString& name) -> std::optional<QString> {
              OfflineSync* engine = sync();
              if (!engine || !services.guesser)
                  return std::nullopt;
              QStringList sectionNames;
              for (const Section& section : engine->sectionsFor(id))
                  sectionNames << section.name;
              const CheckOffs& stats = checkOffs();
              return services.guesser->guess(name, stats.counts, stats.places, sectionNames);
          },
          [this](const AddRequest& request) {
              if (OfflineSync* engine = sync())
                  engine->addItem(id, request.name, request.sectionName, request.storeId);
          },
          this)),
      itemDragController(new ItemDragController(this)), reorderDragController(new ReorderDragController(this))
{
    addFieldModel->setStoreNames([this](const QString& storeId) {
        OfflineSync* engine = sync();
        if (!engine)
            return QString();
        const auto store = findById(engine->storesFor(id), storeId);
        return store ? store->name : QString();
    });
    addFieldModel->rows()->setReasons([this](const Suggestion& row) { return dueReasonOf(row); });
    connect(addFieldModel, &AddFieldModel::focusGained, this, &ListScreenState::recordHistoryEntry);
    itemDragController->onAutoScroll = [this](QPointF position) { emit autoScrollRequested(position); };
    reorderDragController->onAutoScroll = [this](QPointF position) { emit autoScrollRequested(position); };
    itemDragController->onReorderItem = [this](const ListItem& item, const ReorderItem& target, bool before) {
        if (!services.order)
            return;
        const ListProjection p = projection();
        const ReorderContents contents{id, p.items, p.stores, p.sections};
        // Without an engine the projection is empty, so null is passed to keep "contents unknown"
        // apart from "the list has no items".
        reorderItem(*services.order, sync() ? &contents : nullptr, item, target, before);
    };
    reorderDragController->onReorder = [this](const ReorderItem& moved, const ReorderItem& target, bool before) {
        if (!services.order)
            return;
        const ListProjection p = projection();
        const ReorderContents contents{id, p.items, p.stores, p.sections};
        reorderEntry(*services.order, sync() ? &contents : nullptr, moved, target, before);
    };
}

// Stops what could still call into this object before its members go: the expiry timer, the route
// listener, the menu, a running drag and the service connections. The services are shared and can
// outlive the screen.
ListScreenState::~ListScreenState()
{
    *alive = false;
    if (expiryTimer)
        expiryTimer->stop();
    disconnect(routeListener);
    if (accountMenu)
        accountMenu->dispose();
    itemDragController->cancel();
    reorderDragController->cancel();
    for (const auto& c : connections)
        disconnect(c);
}

// Reads the services once from the app's container, then listens for the engine, the catalog and
// the guesser, which can be replaced later. Setting the same app again returns early, so its
// listeners are not added twice.
void ListScreenState::setApp(VantrelPantrixApp* app)
{
    if (appObject == app)
        return;
    appObject = app;
    emit appChanged();
    if (!app)
        return;
    ProviderContainer& container = app->container();
    Services s;
    s.sync = container.read(offlineSyncProvider);
    s.collapsed = container.notifier(collapsedGroupsProvider);
    s.order = container.notifier(sectionOrderProvider);
    s.catalog = catalogOrEmpty(container.read(suggestionsProvider));
    s.guesser = container.read(categoryGuesserProvider);
    s.clock = container.read(offlinePlatformProvider).clock;
    s.hidden = container.read(hiddenSuggestionsProvider);
    setServices(std::move(s));
    // A change of user brings a new engine; the catalog arrives once loaded.
    subscriptions.push_back(container.listen(offlineSyncProvider, [this](const auto&, const auto& engine) {
        // Starts from a copy of the current services so that the clock, catalog, order and the
        // rest carry over. Going through `setServices` moves the connections to the new engine and
        // makes a new menu.
        Services next = services;
        next.sync = engine;
        next.hidden = appObject ? appObject->container().read(hiddenSuggestionsProvider) : nullptr;
        setServices(std::move(next));
    }));
    subscriptions.push_back(container.listen(suggestionsProvider, [this](const auto&, const auto& catalog) {
        // The catalog feeds the add field's rows but not the grouping, so refreshing the field is
        // enough and no rebuild is needed.
        services.catalog = catalogOrEmpty(catalog);
        addFieldModel->refresh();
    }));
    subscriptions.push_back(container.listen(categoryGuesserProvider, [this](const auto&, const auto& guesser) {
        services.guesser = guesser;
    }));
}

void ListScreenState::setListId(const QString& listId)
{
    if (id == listId)
        return;
    id = listId;
    // The unchecked names belong to one list and go stale here. The check-off statistics are asked
    // of the engine without a list id, so that memo can stay.
    uncheckedNamesMemo.reset();
    emit appChanged();
    rebuild();
}

// Replaces the whole set of services and brings everything that depends on them up to date. The
// steps build on each other: the old connections go first, the timer must exist before `rebuild`
// schedules it, and `rebuild` comes last because it reads the new services.
void ListScreenState::setServices(Services next)
{
    for (const auto& c : connections)
        disconnect(c);
    connections.clear();
    // Compared here because the next line overwrites the old engine.
    const bool newEngine = next.sync != services.sync;
    services = std::move(next);
    checkOffsMemo.reset();
    uncheckedNamesMemo.reset();
    // Made once, with the first clock to arrive, and kept through later changes of services. Its
    // `changed` signal is what moves the queue on: when a notice goes away, `showNextNotice` runs
    // and takes the next one.
    if (!snackBar && services.clock) {
        snackBar = new SnackBarHost(services.clock, this);
        connect(snackBar, &SnackBarHost::changed, this, &ListScreenState::showNextNotice);
    }
    // A timer comes from a particular clock, so it is replaced only when the clock is a different
    // one. The `rebuild` below sets the new timer going.
    if (services.clock != timerClock) {
        timerClock = services.clock;
        expiryTimer = timerClock ? timerClock->createTimer() : nullptr;
    }
    connectServices();
    // A menu is bound to the engine it was made with, so a new engine needs a new menu. While
    // there is none, each call tries again, as the app or the engine may have been missing before.
    if (newEngine || !accountMenu)
        bindMenu();
    emit engineChanged();
    rebuild();
}

MainMenu* ListScreenState::menu() const { return accountMenu; }

void ListScreenState::bindMenu()
{
    AccountMenu* previous = accountMenu;
    accountMenu = nullptr;
    if (services.sync && appObject)
        accountMenu = new AccountMenu(services.sync, appObject->container(), this);
    // `deleteLater` keeps the old menu valid until control is back in the event loop, which gives
    // bindings time to move to the new one on `menuChanged`.
    if (previous) {
        previous->dispose();
        previous->deleteLater();
    }
    if (previous || accountMenu)
        emit menuChanged();
}

void ListScreenState::connectServices()
{
    if (services.sync) {
        connections.push_back(connect(services.sync.get(), &OfflineSync::changed, this, [this] {
            // The memos must be cleared before `engineUpdated`, since that may refresh a focused
            // add field, which reads them again at once and would otherwise offer rows from the
            // old data.
            checkOffsMemo.reset();
            uncheckedNamesMemo.reset();
            engineUpdated();
            emit engineChanged();
        }));
    }
    // Collapsing a group or changing the order alters the grouping without any change in the
    // engine, so these two signals lead straight to a full `rebuild`.
    if (services.collapsed)
        connections.push_back(
            connect(services.collapsed.get(), &CollapsedGroups::changed, this, &ListScreenState::rebuild));
    if (services.order)
        connections.push_back(
            connect(services.order.get(), &SectionOrder::changed, this, &ListScreenState::rebuild));
    // Hidden names affect the add field's offer and not the grouping, so this goes to the field
    // directly. The field is also the connection's context object.
    if (services.hidden)
        connections.push_back(connect(services.hidden.get(), &HiddenSuggestions::changed, addFieldModel,
                                      &AddFieldModel::refresh));
}

UtcTime ListScreenState::currentTime() const
{
    return services.clock ? services.clock->now() : systemNow();
}

SavedOrder ListScreenState::savedOrder() const
{
    return services.order ? services.order->state() : SavedOrder();
}

// Names of this list's unchecked items, lower-cased, which the add field passes on as the ones to
// exclude. Built on first use and kept until the engine reports a change or the services or the
// list are replaced; without an engine the set is empty.
const QSet<QString>& ListScreenState::uncheckedNames() const
{
    if (!uncheckedNamesMemo) {
        QSet<QString> names;
        if (OfflineSync* engine = sync())
            for (const ListItem& item : engine->itemsFor(id))
                if (!item.checked)
                    names.insert(item.name.toLower());
        uncheckedNamesMemo = std::move(names);
    }
    return *uncheckedNamesMemo;
}

const CheckOffs& ListScreenState::checkOffs() const
{
    // Kept until the engine reports a change: every keystroke asks for the
    // suggestions and the guess, each of them for counts and places.
    if (!checkOffsMemo)
        checkOffsMemo = sync() ? sync()->checkOffStats() : CheckOffs();
    return *checkOffsMemo;
}

// Gathers the engine's current view of this list in one value; without an engine the fields keep
// their defaults.
ListProjection ListScreenState::projection() const
{
    ListProjection p;
    if (OfflineSync* engine = sync()) {
        p.loaded = engine->isLoaded();
        p.items = engine->projectedItems(id);
        p.stores = engine->storesFor(id);
        p.sections = engine->sectionsFor(id);
    }
    return p;
}

// Groups the list from scratch, applies the result to the models and sets the expiry timer for it.
void ListScreenState::rebuild()
{
    // Dropped before the early return, so that a missing engine or an empty list id leaves no
    // grouping of an earlier list behind.
    grouped.reset();
    if (!sync() || id.isEmpty())
        return;
    const SavedOrder order = services.order ? services.order->state() : SavedOrder();
    const CollapsedSet collapsed = services.collapsed ? services.collapsed->state() : CollapsedSet();
    // The grouping and the timer share this one moment. With two readings of the clock, an item
    // could expire between them: still shown as checked, but already too old to be given a timer.
    const UtcTime now = currentTime();
    ListProjection p = projection();
    ListGrouping grouping = groupList(id, p, order, collapsed, now);
    screenModel->apply(grouping);
    // Has to run before the next statement moves `grouping` into `grouped`. The result is stored
    // beside the grouping, and only for a loaded list.
    const std::optional<UtcTime> nextExpiry = scheduleExpiry(grouping, now);
    if (p.loaded)
        grouped = Grouped{std::move(grouping), sync()->projectedVersion(id), std::move(p.stores),
                          std::move(p.sections), nextExpiry};
    afterGrouping();
}

// Lets `regroupChanged` deal with the change first and does the full work when that returns false.
// `rebuild` calls `afterGrouping` itself, hence the return.
void ListScreenState::engineUpdated()
{
    if (!sync() || id.isEmpty())
        return;
    if (!regroupChanged()) {
        rebuild();
        return;
    }
    afterGrouping();
}

// Callers must have made sure that there is an engine, as `sync()` is used here untested.
void ListScreenState::afterGrouping()
{
    // Reaching the limit exactly already counts: at `maxUncheckedItems` unchecked items there is
    // no room for one more.
    addFieldModel->setAtLimit(sync()->uncheckedCount(id) >= maxUncheckedItems);
    // The rows are worked out again only while the field has focus, which spares a search on
    // engine changes that nobody would see in the panel. The limit is set first, so the refresh
    // runs with the new value.
    if (addFieldModel->state().focused())
        addFieldModel->refresh();
}

// Finds the earliest moment at which a shown checked item expires and sets the timer for it; gives
// nothing when no item is due. For items checked on Monday at 10:00 and 10:30, the timer runs on
// Tuesday at 10:00, and the rebuild it causes sets it for 10:30.
std::optional<UtcTime> ListScreenState::scheduleExpiry(const ListGrouping& grouping, UtcTime now)
{
    // Nothing else changes when a checked item's 24 hours pass, so a timer
    // regroups then; every regroup sets it again for the next one.
    std::optional<UtcTime> next;
    if (grouping.checkedGroup)
        for (const ListItem& item : grouping.checkedGroup->items)
            if (item.checkedAt) {
                const UtcTime expiry = *item.checkedAt + checkedShownFor;
                // Moments that are not after `now` are passed over. One of them would give a delay
                // of zero or less, and each rebuild would at once call for another.
                if (expiry > now && (!next || expiry < *next))
                    next = expiry;
            }
    // The moment is returned even without a timer, because the caller keeps it with the grouping.
    if (!expiryTimer)
        return next;
    // Stopped explicitly, since a timer set for an earlier grouping may still be running.
    if (!next) {
        expiryTimer->stop();
        return next;
    }
    // Rounded up: run no earlier than the moment the item leaves the group.
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(*next - now);
    expiryTimer->start(delay, [this] { rebuild(); });
    return next;
}

bool ListScreenState::guest() const
{
    return sync() && sync()->isGuest();
}

bool ListScreenState::offline() const
{
    return sync() && sync()->offline();
}

int ListScreenState::pendingCount() const
{
    return sync() ? sync()->pendingCount() : 0;
}

QString ListScreenState::notice() const
{
    return sync() ? sync()->notice().value_or(QString()) : QString();
}

// Gives a copy, so callers can go on using the item after calls that change the engine's records.
// A result also shows that there is an engine, which is why callers use `sync()` afterwards
// without testing it.
std::optional<ListItem> ListScreenState::findItem(const QString& itemId) const
{
    const ListItem* item = sync() ? sync()->projectedItem(id, itemId) : nullptr;
    return item ? std::optional<ListItem>(*item) : std::nullopt;
}

std::optional<QString> ListScreenState::sectionNameOf(const std::optional<QString>& sectionId) const
{
    if (!sectionId || !sync())
        return std::nullopt;
    const auto section = findById(sync()->sectionsFor(id), *sectionId);
    return section ? std::optional<QString>(section->name) : std::nullopt;
}

// --- Groups ---

void ListScreenState::toggleStore(const QString& storeId)
{
    if (services.collapsed)
        services.collapsed->toggle(storeGroupKey(storeId));
}

// This key and the checked group's are made from the list id, whereas a store's group is keyed by
// the store id alone.
void ListScreenState::toggleUnknownStore()
{
    if (services.collapsed)
        services.collapsed->toggle(unknownStoreGroupKey(id));
}

void ListScreenState::toggleCheckedGroup()
{
    if (services.collapsed)
        services.collapsed->toggle(checkedGroupKey(id));
}

// The engine takes the whole store record, so it is looked up by id first; an id that no longer
// matches a store is ignored.
void ListScreenState::renameStore(const QString& storeId, const QString& name)
{
    if (!sync())
        return;
    if (const auto store = findById(sync()->storesFor(id), storeId))
        sync()->renameStore(id, *store, name);
}

void ListScreenState::renameSection(const QString& sectionId, const QString& name)
{
    if (!sync())
        return;
    if (const auto section = findById(sync()->sectionsFor(id), sectionId))
        sync()->renameSection(id, *section, name);
}

// Gives the items in a store's unsectioned block a section called `name`. The items are taken from
// the rows on show: first the store's group is found, then its unsectioned block. If either is
// missing, nothing happens.
void ListScreenState::renameUnsectioned(const QString& storeId, const QString& name)
{
    StoreGroupsModel* groups = screenModel->storeGroups();
    for (int g = 0; g < groups->count(); ++g) {
        const StoreGroup& group = groups->groupAt(g);
        if (group.kind != StoreGroup::Kind::Store || group.store.id != storeId)
            continue;
        SectionBlocksModel* blocks = groups->blocksAt(g);
        for (int b = 0; b < blocks->count(); ++b) {
            if (!blocks->blockAt(b).unsectioned || !sync())
                continue;
            const ItemRowsModel* rows = blocks->itemsAt(b);
            // Copied out before the engine is called, because a change it reports can lead back to
            // `rebuild` and alter these very rows. For the same reason the method returns right
            // after the call instead of going on with the loops.
            std::vector<ListItem> items;
            for (int r = 0; r < rows->count(); ++r)
                items.push_back(rows->itemAt(r));
            sync()->sectionUnsectionedItems(id, storeId, items, name);
            return;
        }
    }
}

void ListScreenState::nameUnknownStore(const QString& name)
{
    StoreGroupsModel* groups = screenModel->storeGroups();
    for (int g = 0; g < groups->count(); ++g) {
        // The loop only establishes that the group is on show; the items themselves come from the
        // engine.
        if (groups->groupAt(g).kind != StoreGroup::Kind::UnknownStore || !sync())
            continue;
        // The group's rows are empty while it is collapsed; take its items afresh.
        std::vector<ListItem> items;
        const auto stores = sync()->storesFor(id);
        // Picks unchecked items that have no store id, or one that matches no store of this list.
        // With stores s1 and s2, an item pointing to s9 is taken as well.
        for (const ListItem& item : sync()->itemsFor(id))
            if (!item.checked && !(item.storeId && findById(stores, *item.storeId)))
                items.push_back(item);
        sync()->nameUnknownStore(id, items, name);
        return;
    }
}

void ListScreenState::deleteStore(const QString& storeId)
{
    if (!sync())
        return;
    if (const auto store = findById(sync()->storesFor(id), storeId))
        sync()->deleteStore(id, *store);
}

// More than a query: a refusal because of the limit also shows the user the reason, while a
// missing engine is refused silently.
bool ListScreenState::canCreateStore()
{
    if (!sync())
        return false;
    if (sync()->storesFor(id).size() >= size_t(maxStores)) {
        showError(QStringLiteral("This list already has 100 stores. Delete one to add more."));
        return false;
    }
    return true;
}

// A false result from the engine is shown as a name already in use.
void ListScreenState::createStore(const QString& name)
{
    if (sync() && !sync()->createStore(id, name))
        showError(QStringLiteral("A store with that name already exists"));
}

// --- Rows ---

void ListScreenState::toggleItem(const QString& itemId)
{
    if (const auto item = findItem(itemId))
        sync()->setChecked(id, *item, !item->checked);
}

void ListScreenState::deleteItem(const QString& itemId)
{
    if (const auto item = findItem(itemId))
        deleteWithUndo(*item);
}

void ListScreenState::deleteWithUndo(const ListItem& item)
{
    // Looked up before the delete because Undo adds the item again through `addItem`, which takes
    // a section's name and not its id.
    const std::optional<QString> sectionName = sectionNameOf(item.sectionId);
    sync()->deleteItem(id, item);
    // Undo holds the engine weakly and the list id by value. It therefore still goes to the right
    // list after the screen has switched to another, and a waiting notice does not keep a replaced
    // engine alive; if the engine is gone, Undo does nothing.
    std::weak_ptr<OfflineSync> engine = services.sync;
    const QString listId = id;
    showNotice(QStringLiteral("Deleted ") + item.name, [engine, listId, item, sectionName] {
        const auto sync = engine.lock();
        if (!sync)
            return;
        // Undo makes a new item with an id of its own, so the note is set in a second step on that
        // id.
        const std::optional<QString> newId = sync->addItem(listId, item.name, sectionName, item.storeId);
        if (newId && item.notes)
            sync->setNotesById(listId, *newId, std::nullopt, item.notes);
    });
}

void ListScreenState::saveItem(const QString& itemId, const QString& name, const QString& notes)
{
    const QString trimmed = name.trimmed();
    // A blank name abandons the whole save, the notes included.
    if (trimmed.isEmpty())
        return;
    const auto item = findItem(itemId);
    if (!item)
        return;
    sync()->renameItem(id, *item, trimmed);
    // The rename made a new record; the note goes onto that one.
    const auto renamed = findItem(itemId);
    // Falls back to the item as first read if it cannot be found after the rename.
    sync()->setNotes(id, renamed ? *renamed : *item, normalizeNotes(notes));
}

// --- Drops ---

void ListScreenState::moveWithUndo(const ListItem& item, const std::function<void()>& apply)
{
    // The placement is recorded before `apply` changes it. The section is kept by name, which is
    // what `restoreItemPlacement` is given.
    const std::optional<QString> storeId = item.storeId;
    const std::optional<QString> sectionName = sectionNameOf(item.sectionId);
    apply();
    // Reads the item again and compares its placement instead of assuming that the move took
    // effect. An item that ended up in the same store and section gets no notice, as there would
    // be nothing to undo.
    const auto moved = findItem(item.id);
    if (!moved || (moved->storeId == item.storeId && moved->sectionId == item.sectionId))
        return;
    QPointer<ListScreenState> self(this);
    const QString itemId = item.id;
    showNotice(QStringLiteral("Moved ") + item.name, [self, itemId, sectionName, storeId] {
        if (!self)
            return;
        // Looked up afresh, since the record may have changed while the notice was on show. If the
        // item is no longer in the list on screen, Undo does nothing.
        if (const auto current = self->findItem(itemId))
            self->sync()->restoreItemPlacement(self->id, *current, sectionName, storeId);
    });
}

void ListScreenState::notifyMovedToList(const ListItem& item, const QString& targetListId,
                                        const QString& targetListName)
{
    QPointer<ListScreenState> self(this);
    showNotice(QStringLiteral("Moved ") + item.name + QStringLiteral(" to ") + targetListName,
               [self, item, targetListId, targetListName] {
                   if (!self || !self->sync())
                       return;
                   // No id in the target list is at hand, so Undo looks there for an unchecked
                   // item of the same name; of several, the last one is taken. If there is none, a
                   // new notice asks the user to try again.
                   std::optional<ListItem> found;
                   for (const ListItem& candidate : self->sync()->itemsFor(targetListId))
                       if (candidate.name == item.name && !candidate.checked)
                           found = candidate;
                   if (found)
                       self->sync()->moveItemToList(targetListId, *found, self->id);
                   else
                       self->showNotice(item.name + QStringLiteral(" has not reached ") + targetListName
                                        + QStringLiteral(" yet. Try Undo again in a moment."));
               });
}

void ListScreenState::dropOnStore(const QString& storeId, const QVariant& value)
{
    const auto item = itemOf(value);
    if (!item || !sync())
        return;
    moveWithUndo(*item, [&] {
        // Dropped on the store it is already in, the item gets a new section there. Coming from
        // elsewhere, it moves to the store with no section named.
        if (item->storeId == storeId)
            sync()->moveItemToNewSection(id, *item, storeId);
        else
            sync()->moveItem(id, *item, storeId, std::nullopt);
    });
}

bool ListScreenState::isInBlock(const QVariant& value, const QString& storeId, const QString& sectionId,
                                bool unsectioned) const
{
    const auto item = itemOf(value);
    if (!item || item->storeId != storeId)
        return false;
    if (!unsectioned)
        return item->sectionId == sectionId;
    // The unsectioned block also holds items whose section id leads nowhere in this store. An item
    // in store A whose section is unknown, or belongs to store B, counts as unsectioned in A.
    if (!item->sectionId || !sync())
        return true;
    const auto section = findById(sync()->sectionsFor(id), *item->sectionId);
    return !section || section->storeId != storeId;
}

void ListScreenState::dropOnBlock(const QString& storeId, const QString& sectionId, bool unsectioned,
                                  const QVariant& value)
{
    const auto item = itemOf(value);
    // A drop on the block the item is already in ends here, so it causes no engine call.
    if (!item || !sync() || isInBlock(value, storeId, sectionId, unsectioned))
        return;
    moveWithUndo(*item, [&] {
        // A drop on another store also passes no section; the extra `true` sets the choice of the
        // unsectioned block apart from that.
        if (unsectioned)
            sync()->moveItem(id, *item, storeId, std::nullopt, true);
        else
            sync()->moveItem(id, *item, storeId, sectionId);
    });
}

void ListScreenState::dropOnUnknownStore(const QVariant& value)
{
    const auto item = itemOf(value);
    if (!item || !sync())
        return;
    moveWithUndo(*item, [&] { sync()->moveItem(id, *item, std::nullopt, std::nullopt); });
}

// Tells QML where in a store's group a dragged item would land. The map is empty when the value
// holds no item, there is no engine or the store has no group.
QVariantMap ListScreenState::dropSpotFor(const QString& storeId, const QVariant& value) const
{
    const auto item = itemOf(value);
    StoreGroupsModel* groups = screenModel->storeGroups();
    if (!item || !sync())
        return {};
    for (int g = 0; g < groups->count(); ++g) {
        const StoreGroup& shown = groups->groupAt(g);
        // Looking through the groups on show comes first, so the costlier regrouping below is done
        // only for a store that is among them.
        if (shown.kind != StoreGroup::Kind::Store || shown.store.id != storeId)
            continue;
        // The model keeps no blocks; the spot needs the group as grouped.
        const ListGrouping grouping =
            groupList(id, projection(), services.order ? services.order->state() : SavedOrder(),
                      services.collapsed ? services.collapsed->state() : CollapsedSet(),
                      currentTime());
        for (const StoreGroup& group : grouping.storeGroups) {
            if (group.kind != StoreGroup::Kind::Store || group.store.id != storeId)
                continue;
            const DropSpot spot = dropSpot(group, *item, sync()->sectionsFor(id));
            // A missing section or label becomes an empty text, so a found spot always carries the
            // same four keys.
            return {{QStringLiteral("heading"), spot.heading()},
                    {QStringLiteral("sectionId"), spot.sectionId.value_or(QString())},
                    {QStringLiteral("unsectioned"), spot.unsectioned},
                    {QStringLiteral("label"), spot.label.value_or(QString())}};
        }
    }
    return {};
}

// Gives the scroll position for the next step of a drag near an edge; away from both edges, it
// gives the current position.
double ListScreenState::autoScrollTarget(double y, double areaHeight, double contentY, double maxContentY) const
{
    double target = contentY;
    if (y < autoScrollEdge && contentY > 0)
        target = contentY - autoScrollStep;
    else if (y > areaHeight - autoScrollEdge && contentY < maxContentY)
        target = contentY + autoScrollStep;
    // The clamp catches a last step that overshoots: from 5, a step of 20 upwards ends at 0 and
    // not at -15. The inner `max` matters when the content is shorter than the area and
    // `maxContentY` is negative, since `std::clamp` needs a lower bound no greater than the upper
    // one.
    return std::clamp(target, 0.0, std::max(0.0, maxContentY));
}

// --- Engine ---

void ListScreenState::refresh()
{
    // One refresh at a time: further calls are ignored until the running one has finished.
    if (!sync() || refreshRunning)
        return;
    refreshRunning = true;
    emit refreshingChanged();
    auto* watcher = new QFutureWatcher<void>(this);
    // Connected before `setFuture`, so that a future which is already finished is not missed. The
    // watcher is a child of the screen, so it goes with the screen if that is destroyed first.
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher] {
        watcher->deleteLater();
        refreshRunning = false;
        emit refreshingChanged();
    });
    watcher->setFuture(sync()->sync());
}

void ListScreenState::dismissNotice()
{
    if (sync())
        sync()->dismissNotice();
}

// Syncs without touching `refreshRunning`, so QML is not told of a refresh. Guests are skipped.
void ListScreenState::start()
{
    if (sync() && !sync()->isGuest())
        sync()->sync();
}

void ListScreenState::recordHistoryEntry()
{
    if (!appObject)
        return;
    // The field's own history entry: a back navigation goes back over it,
    // which takes the focus from the field instead of leaving the screen.
    Router& router = appObject->router();
    router.recordEntry();
    // Counts the entries recorded for the field, so that `routeChanged` can tell whether a route
    // change may concern one of them.
    ++pendingHistoryEntries;
    // Connected once, at the first entry; later ones only raise the count.
    if (!routeListener)
        routeListener = connect(&router, &Router::routeChanged, this, &ListScreenState::routeChanged);
}

void ListScreenState::routeChanged()
{
    // With no entry of the field outstanding, the route change is ordinary navigation and is left
    // alone.
    if (pendingHistoryEntries == 0)
        return;
    --pendingHistoryEntries;
    // The entry is used up either way. If the field has lost its focus in the meantime, there is
    // nothing to close.
    if (addFieldModel->state().focused())
        emit closeAddFieldRequested();
}

void ListScreenState::showNotice(const QString& text, std::function<void()> onUndo)
{
    if (!snackBar)
        return;
    // Hiding lets a message that waited for the notice on show come first.
    snackBar->hide();
    waitingNotices.push_back({text, SnackBarHost::undoDuration, std::move(onUndo)});
    // Shows the notice at once if the bar is free. Otherwise it waits in the queue until the bar's
    // `changed` signal leads here again.
    showNextNotice();
}

// Unlike `showNotice`, this does not hide the notice on show: an error waits its turn, so an Undo
// on offer is not cut short.
void ListScreenState::showError(const QString& text)
{
    if (!snackBar)
        return;
    waitingNotices.push_back({text, SnackBarHost::errorDuration, {}});
    showNextNotice();
}

void ListScreenState::showNextNotice()
{
    if (!snackBar || snackBar->visible() || waitingNotices.empty())
        return;
    WaitingNotice next = std::move(waitingNotices.front());
    // Removed before `show` is called: should that report a change, the nested call finds this
    // notice already gone from the queue.
    waitingNotices.pop_front();
    if (next.onUndo)
        snackBar->show(next.text, next.duration, QStringLiteral("Undo"), std::move(next.onUndo));
    else
        snackBar->show(next.text, next.duration);
}

// --- Dialogs ---

QVariantMap ListScreenState::itemData(const QString& itemId) const
{
    const auto item = findItem(itemId);
    if (!item)
        return {};
    return {{QStringLiteral("itemId"), item->id},
            {QStringLiteral("name"), item->name},
            {QStringLiteral("notes"), item->notes.value_or(QString())}};
}

QVariantList ListScreenState::moveDestinations(const QString& itemId) const
{
    const auto item = findItem(itemId);
    if (!item)
        return {};
    // The leading `::` picks the free function; without it the name would mean this method.
    return toVariantList(::moveDestinations(id, *item, sync()->storesFor(id), sync()->sectionsFor(id),
                                            sync()->lists(), sync()->isGuest()));
}

void ListScreenState::chooseMoveDestination(const QString& itemId, const QVariantMap& row)
{
    const auto item = findItem(itemId);
    if (!item)
        return;
    // `kind` decides which move is made. Keys that a row lacks read as empty texts, and an unknown
    // kind does nothing.
    const QString kind = row.value(QStringLiteral("kind")).toString();
    const QString storeId = row.value(QStringLiteral("storeId")).toString();
    const QString sectionId = row.value(QStringLiteral("sectionId")).toString();
    if (kind == u"store")
        moveWithUndo(*item, [&] { sync()->moveItem(id, *item, storeId, std::nullopt); });
    else if (kind == u"section")
        moveWithUndo(*item, [&] { sync()->moveItem(id, *item, storeId, sectionId); });
    else if (kind == u"newSection")
        moveWithUndo(*item, [&] { sync()->moveItemToNewSection(id, *item, storeId); });
    else if (kind == u"newStore")
        moveWithUndo(*item, [&] { sync()->moveItemToNewStore(id, *item); });
    else if (kind == u"list") {
        const QString targetId = row.value(QStringLiteral("listId")).toString();
        const QString targetName = row.value(QStringLiteral("text")).toString();
        // `moveWithUndo` would not do here, as it looks for the moved item in this list. The
        // notice for moves between lists searches the target list instead.
        sync()->moveItemToList(id, *item, targetId);
        notifyMovedToList(*item, targetId, targetName);
    } else if (kind == u"newList")
        moveToNewList(*item);
}

// The item is taken by value because the coroutine goes on after its caller has returned, when a
// reference to the caller's copy would dangle.
QCoro::Task<> ListScreenState::moveToNewList(ListItem item)
{
    // The shared pointer keeps the engine alive across the wait, while the `QPointer` shows
    // whether the screen is still there. After the `co_await`, members must be reached through
    // `self` and only once it has been tested.
    std::shared_ptr<OfflineSync> engine = services.sync;
    QPointer<ListScreenState> self(this);
    std::vector<QString> names;
    for (const ShoppingList& list : engine->lists())
        names.push_back(list.name);
    const QString name = nextDefaultName(QStringLiteral("New List"), names);
    ShoppingList created;
    try {
        created = co_await engine->createList(name);
    } catch (const ApiException& error) {
        if (self)
            self->showError(error.message);
        co_return;
    }
    // If the screen is gone or has been given another engine during the wait, the item stays where
    // it was, although the new list has been created.
    if (!self || self->services.sync != engine)
        co_return;
    engine->moveItemToList(self->id, item, created.id);
    self->notifyMovedToList(item, created.id, created.name);
}
