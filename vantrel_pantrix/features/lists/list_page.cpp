/*
 * Follows one list of whichever sync engine the app's container currently provides. Setting the
 * app subscribes to the engine provider, each new engine is bound in place of the last, and its
 * change signal is passed on. Status, name and message are not stored but worked out from the
 * engine on every read.
 */
#include "vantrel_pantrix/features/lists/list_page.h"

#include "vantrel_pantrix/app.h"
#include "vantrel_pantrix/features/offline/offline_providers.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"

ListPageState::ListPageState(QObject* parent) : QObject(parent) {}

ListPageState::~ListPageState() { disconnect(m_syncChanged); }

void ListPageState::setApp(VantrelPantrixApp* app)
{
    if (app == m_app)
        return;
    m_app = app;
    // The old app's subscription is closed first, so its engines can no longer reach bindEngine.
    m_subscription.close();
    if (app)
        m_subscription = app->container().listen(
            offlineSyncProvider,
            [this](const std::shared_ptr<OfflineSync>&, const std::shared_ptr<OfflineSync>& next) {
                bindEngine(next);
            },
            true);
    else
        bindEngine(nullptr);
    emit appChanged();
}

void ListPageState::setListId(const QString& listId)
{
    if (listId == m_listId)
        return;
    m_listId = listId;
    emit changed();
}

void ListPageState::bindEngine(std::shared_ptr<OfflineSync> sync)
{
    // Without this the previous engine would go on triggering changed() after it was replaced.
    disconnect(m_syncChanged);
    m_sync = std::move(sync);
    if (m_sync)
        m_syncChanged = connect(m_sync.get(), &OfflineSync::changed, this, &ListPageState::changed);
    emit changed();
}

QString ListPageState::status() const
{
    if (!m_sync)
        return QStringLiteral("starting");
    if (!listName().isNull())
        return QStringLiteral("found");
    return m_sync->isLoaded() ? QStringLiteral("gone") : QStringLiteral("loading");
}

QString ListPageState::listName() const
{
    if (!m_sync)
        return QString();
    // Null is kept for "not found", so a list without a name yields an empty, non-null string and
    // status() still says "found".
    for (const ShoppingList& list : m_sync->lists())
        if (list.id == m_listId)
            return list.name.isNull() ? QStringLiteral("") : list.name;
    return QString();
}

QString ListPageState::message() const
{
    const QString s = status();
    if (s == u"loading")
        return QStringLiteral("Loading…");
    if (s == u"gone")
        return QStringLiteral("This list is no longer available.");
    return {};
}
