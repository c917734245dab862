/*
 * Turns the state of the sync engine into rows and texts for the lists view, and passes the user's
 * actions back to the engine, the app's routes or the snack bar. Setting the app subscribes to the
 * engine provider; a new engine goes through bindEngine, which swaps the change connection and the
 * account menu and then rebuilds the rows. From then on the engine's change signal leads to
 * rebuild. Actions look a list up by id at the time of the call, so they work on the engine's
 * present data and not on the rows. After dispose, new creations, navigation and late creation
 * notices are held back.
 */
#include "vantrel_pantrix/features/lists/lists_screen.h"

#include "vantrel_core/service_limits.h"
#include "vantrel_core/api_exception.h"
#include "vantrel_core/context_menu.h"
#include "vantrel_core/double_click_area.h"
#include "vantrel_core/snack_bar.h"
#include "vantrel_pantrix/app.h"
#include "vantrel_pantrix/core/account_menu.h"
#include "vantrel_pantrix/features/lists/list_repository.h"
#include "vantrel_pantrix/features/lists/lists_providers.h"
#include "vantrel_pantrix/features/lists/share_sheet.h"
#include "vantrel_pantrix/features/offline/offline_providers.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"

#include <QCoroFuture>
#include <QVariantMap>

ListsScreenState::ListsScreenState(QObject* parent) : QObject(parent), m_lists(new ListsModel(this)) {}

ListsScreenState::~ListsScreenState()
{
    // QObject drops its connections only after the members of this class are gone, so the engine
    // is cut off here, before a change signal could reach rebuild with dead members.
    m_disposed = true;
    disconnect(m_syncChanged);
}

void ListsScreenState::setApp(VantrelPantrixApp* app)
{
    if (app == m_app)
        return;
    // Set before listening, because bindEngine reaches the container through m_app when it makes
    // the menu.
    m_app = app;
    // The old subscription ends first, so the former app's engine can no longer reach bindEngine.
    m_syncSubscription.close();
    if (app) {
        m_snackBars = app->container().read(snackBarHostProvider);
        m_syncSubscription = app->container().listen(
            offlineSyncProvider,
            [this](const std::shared_ptr<OfflineSync>&, const std::shared_ptr<OfflineSync>& next) {
                bindEngine(next);
            },
            true);
    } else {
        // Without an app the engine and menu are let go, and the rebuild empties the rows.
        bindEngine(nullptr);
    }
    emit appChanged();
}

void ListsScreenState::bindEngine(std::shared_ptr<OfflineSync> sync)
{
    // The same engine again changes nothing, which keeps the open menu and its connection. A
    // repeated null goes on only if a menu is left to remove.
    if (sync == m_sync && (sync || !m_menu))
        return;
    disconnect(m_syncChanged);
    m_sync = std::move(sync);
    if (m_menu) {
        // Deletion waits for the event loop, so code still running in the old menu can finish; the
        // pointer is cleared at once so that menu() no longer returns it.
        m_menu->dispose();
        m_menu->deleteLater();
        m_menu = nullptr;
    }
    if (m_sync) {
        m_syncChanged = connect(m_sync.get(), &OfflineSync::changed, this, &ListsScreenState::rebuild);
        m_menu = new AccountMenu(m_sync, m_app->container(), this);
    }
    emit menuChanged();
    rebuild();
}

// Counts each list's items afresh: with 5 items of which 3 are unchecked, the row gets unchecked 3
// and history 2. An engine that has not loaded gives no rows, so empty is also true while loading
// and status must tell the cases apart.
void ListsScreenState::rebuild()
{
    std::vector<ListRow> rows;
    if (m_sync && m_sync->isLoaded()) {
        for (const ShoppingList& list : m_sync->lists()) {
            int unchecked = 0;
            const std::vector<ListItem> items = m_sync->itemsFor(list.id);
            for (const ListItem& item : items)
                if (!item.checked)
                    ++unchecked;
            rows.push_back({list.id, list.name, list.role == u"owner", unchecked,
                            static_cast<int>(items.size()) - unchecked});
        }
    }
    m_lists->update(rows);
    // Sent even when the rows came out equal, since status, the error and guest are read from the
    // engine and may have changed alone.
    emit changed();
}

QString ListsScreenState::status() const
{
    if (!m_sync)
        return QStringLiteral("starting");
    // Loaded is tested before the error, so an engine that has data stays "loaded" even when it
    // also reports an error.
    if (m_sync->isLoaded())
        return QStringLiteral("loaded");
    return m_sync->lastError() ? QStringLiteral("failed") : QStringLiteral("loading");
}

QString ListsScreenState::loadError() const
{
    // Depends on the engine's error alone, so a text can be returned while status says "loaded".
    if (!m_sync || !m_sync->lastError())
        return {};
    return QStringLiteral("Could not load your lists: ") + *m_sync->lastError();
}

bool ListsScreenState::guest() const { return m_sync && m_sync->isGuest(); }

MainMenu* ListsScreenState::menu() const { return m_menu; }

void ListsScreenState::tryAgain()
{
    if (m_sync)
        m_sync->sync();
}

void ListsScreenState::refresh()
{
    // A second pull during a running refresh is ignored.
    if (!m_sync || m_refreshing)
        return;
    runRefresh();
}

QCoro::Task<> ListsScreenState::runRefresh()
{
    // The coroutine can outlive this object, so the guard is tested after the wait before members
    // are touched. The local engine pointer keeps the engine alive if another one is bound
    // meanwhile.
    QPointer<ListsScreenState> self(this);
    m_refreshing = true;
    emit changed();
    const std::shared_ptr<OfflineSync> sync = m_sync;
    co_await sync->sync();
    if (!self)
        co_return;
    m_refreshing = false;
    emit changed();
}

QString ListsScreenState::newList()
{
    if (!m_sync)
        return {};
    if (m_sync->isGuest())
        return QStringLiteral("sign-in-prompt");
    // Owned lists are checked before the total, so a person at both limits gets the message about
    // owned lists.
    int owned = 0;
    for (const ShoppingList& list : m_sync->lists())
        if (list.role == u"owner")
            ++owned;
    if (owned >= maxOwnedLists) {
        // The number is spelled out in the text and has to change together with maxOwnedLists.
        showSnackBar(QStringLiteral("You can have at most 100 lists. Delete one to make room."));
        return QStringLiteral("limit");
    }
    // Lists shared with the person count towards the service's limit too.
    if (int(m_sync->lists().size()) >= pantrix::limits::listsPerAccount) {
        showSnackBar(QStringLiteral("You can have at most %1 lists, shared ones included. Delete one to make room.")
                         .arg(pantrix::limits::listsPerAccount));
        return QStringLiteral("limit");
    }
    return QStringLiteral("name");
}

void ListsScreenState::createList(const QString& name)
{
    if (m_sync && !m_disposed)
        create(name);
}

// Takes the name by value, since a reference from the caller could be dead after the wait. The
// screen may be disposed while the object still lives, so both the pointer and m_disposed are
// tested before a notice.
QCoro::Task<> ListsScreenState::create(QString name)
{
    QPointer<ListsScreenState> self(this);
    const std::shared_ptr<OfflineSync> sync = m_sync;
    try {
        const ShoppingList list = co_await sync->createList(name);
        if (self && !self->m_disposed)
            self->showSnackBar(QStringLiteral("Created \"") + list.name + u'"');
    } catch (const ApiException& e) {
        if (self && !self->m_disposed)
            self->showSnackBar(QStringLiteral("Could not create the list: ") + e.message);
    }
}

void ListsScreenState::signIn()
{
    if (m_app && !m_disposed)
        m_app->push(QStringLiteral("/login"));
}

void ListsScreenState::openList(const QString& listId)
{
    if (m_app && !m_disposed)
        m_app->push(QStringLiteral("/lists/") + listId);
}

// Searches the engine's lists in order and returns a copy; no engine or an unknown id gives none.
// Callers rely on this: a result means that m_sync is set.
std::optional<ShoppingList> ListsScreenState::listOf(const QString& listId) const
{
    if (!m_sync)
        return std::nullopt;
    for (const ShoppingList& list : m_sync->lists())
        if (list.id == listId)
            return list;
    return std::nullopt;
}

bool ListsScreenState::renamesOnDoubleClick(const QString& listId) const
{
    const auto list = listOf(listId);
    return list && list->role == u"owner";
}

// A guest gets only Edit; a signed-in person gets Share, Edit and Delete. Entries are disabled,
// not left out, when the person is not the owner or the list is unknown. For list "42" the key of
// Edit is "list-menu-rename-42".
QVariantList ListsScreenState::menuEntries(const QString& listId) const
{
    const auto list = listOf(listId);
    const bool owner = list && list->role == u"owner";
    const bool signedIn = m_sync && !m_sync->isGuest();
    auto entry = [&](const char* text, const char* value, const char* key) {
        return QVariantMap{{"text", QString::fromUtf8(text)},
                           {"value", QString::fromUtf8(value)},
                           {"key", QString::fromUtf8(key) + listId},
                           {"enabled", owner}};
    };
    QVariantList entries;
    if (signedIn)
        entries << entry("Share", "share", "list-menu-share-");
    entries << entry("Edit", "rename", "list-menu-rename-");
    if (signedIn)
        entries << entry("Delete", "delete", "list-menu-delete-");
    return entries;
}

QString ListsScreenState::nameOf(const QString& listId) const
{
    const auto list = listOf(listId);
    return list ? list->name : QString();
}

void ListsScreenState::renameList(const QString& listId, const QString& name)
{
    if (const auto list = listOf(listId))
        m_sync->renameList(*list, name);
}

QString ListsScreenState::deleteTitle(const QString& listId) const
{
    return QStringLiteral("Delete \"") + nameOf(listId) + QStringLiteral("\"?");
}

void ListsScreenState::deleteList(const QString& listId)
{
    if (const auto list = listOf(listId))
        m_sync->deleteList(*list);
}

ListShareDialog* ListsScreenState::createShareDialog(const QString& listId, QObject* owner)
{
    const auto list = listOf(listId);
    if (!list || !m_app)
        return nullptr;
    // The view's object becomes the QObject parent and so deletes the dialog with itself; an
    // unknown list or a lost app gives null instead.
    return new ShareDialog(*list, m_app->container().read(listRepositoryProvider), owner);
}

void ListsScreenState::attachClock(QQuickItem* item)
{
    if (!m_app || !item)
        return;
    Clock& clock = *m_app->container().read(offlinePlatformProvider).clock;
    if (auto* area = qobject_cast<DoubleClickArea*>(item))
        area->setClock(clock);
    else if (auto* region = qobject_cast<ContextMenuRegion*>(item))
        region->setClock(clock);
}

// Sets the flag that pending creations test when they resume. The engine connection stays until
// the destructor.
void ListsScreenState::dispose()
{
    m_disposed = true;
    if (m_menu)
        m_menu->dispose();
}

// Notices of success use the error duration too. Before an app has supplied a host, the text is
// dropped.
void ListsScreenState::showSnackBar(const QString& text)
{
    if (m_snackBars)
        m_snackBars->show(text, SnackBarHost::errorDuration);
}
