/*
 * Presents the router's stack as a list model, one row per page with the top page last. It holds
 * its own copy of the stack, and each stackChanged signal makes sync() bring that copy up to date
 * with the fewest rows removed and inserted. Views therefore keep the pages that both stacks
 * share. data() derives the page's file and its initial properties from the copied route match.
 */
#include "app_pages.h"

#include <QFile>

namespace {

// Written as a resource path so that QFile can test it; pageUrl() puts "qrc" in front to make it a
// URL.
const QString moduleRoot = QStringLiteral(":/qt/qml/Vantrel/Pantrix/");

// Where each route's screen lives, relative to the module root.
QString screenFile(const QString& pattern)
{
    if (pattern == u"/splash")
        return QStringLiteral("vantrel_pantrix/SplashScreen.qml");
    if (pattern == u"/login")
        return QStringLiteral("vantrel_auth/LoginScreen.qml");
    if (pattern == u"/register")
        return QStringLiteral("vantrel_auth/RegisterScreen.qml");
    if (pattern == u"/")
        return QStringLiteral("vantrel_pantrix/features/lists/ListsScreen.qml");
    if (pattern == u"/lists/:listId")
        return QStringLiteral("vantrel_pantrix/features/lists/ListPage.qml");
    if (pattern == u"/sync")
        return QStringLiteral("vantrel_pantrix/features/sync/SyncStatusPage.qml");
    // An unknown or empty pattern has no file, which pageUrl() turns into the placeholder page.
    return {};
}

} // namespace

AppPages::AppPages(Router* router, QObject* parent) : QAbstractListModel(parent), router(router)
{
    // Copies the pages already on the stack, since only later changes arrive through the signal.
    pages = router->stack();
    connect(router, &Router::stackChanged, this, &AppPages::sync);
}

QUrl AppPages::pageUrl(const RouteMatch& match)
{
    QString file = screenFile(match.pattern);
    if (file.isEmpty() || !QFile::exists(moduleRoot + file))
        file = QStringLiteral("vantrel_pantrix/PlaceholderPage.qml");
    return QUrl(QStringLiteral("qrc") + moduleRoot + file);
}

int AppPages::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(pages.size());
}

QVariant AppPages::data(const QModelIndex& index, int role) const
{
    // Rejects invalid, foreign and out-of-range indexes, so the row below can be used without a
    // further check.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const RouteMatch& m = pages[static_cast<size_t>(index.row())];
    switch (role) {
    case LocationRole:
        return m.location;
    case PatternRole:
        return m.pattern;
    case UrlRole:
        return pageUrl(m);
    case PropertiesRole: {
        QVariantMap props;
        for (auto it = m.params.cbegin(); it != m.params.cend(); ++it)
            props.insert(it.key(), it.value());
        // The error travels as an ordinary property named "message", replacing a path parameter of
        // that name.
        if (!m.error.isEmpty())
            props.insert(QStringLiteral("message"), m.error);
        return props;
    }
    case IsTopRole:
        return index.row() == rowCount() - 1;
    default:
        return {};
    }
}

QHash<int, QByteArray> AppPages::roleNames() const
{
    return {{LocationRole, "location"},
            {PatternRole, "pattern"},
            {UrlRole, "url"},
            {PropertiesRole, "properties"},
            {IsTopRole, "isTop"}};
}

QString AppPages::location() const { return pages.empty() ? QString() : pages.back().location; }

void AppPages::sync()
{
    const std::vector<RouteMatch>& next = router->stack();
    // Location and count are noted before the rows change, to decide at the end which signals are
    // due.
    const QString before = location();
    const int oldCount = rowCount();
    size_t keep = 0;
    // Counts the equal pages at the bottom. From "/", "/lists/1", "/sync" to "/", "/lists/2", keep
    // is 1: rows 1 to 2 are removed, then row 1 is inserted, and the page for "/" survives.
    while (keep < pages.size() && keep < next.size() && pages[keep] == next[keep])
        ++keep;
    if (keep < pages.size()) {
        // The last row is inclusive, and the begin and end calls must enclose the change to the
        // vector so that views stay in step with it.
        beginRemoveRows({}, static_cast<int>(keep), oldCount - 1);
        pages.resize(keep);
        endRemoveRows();
    }
    if (keep < next.size()) {
        beginInsertRows({}, static_cast<int>(keep), static_cast<int>(next.size()) - 1);
        pages.insert(pages.end(), next.begin() + static_cast<long>(keep), next.end());
        endInsertRows();
    }
    // With nothing kept there is no older row to update; new rows are read afresh by the views.
    if (keep > 0) {
        // The last kept page may have stopped or started being the top.
        const QModelIndex last = index(static_cast<int>(keep) - 1);
        emit dataChanged(last, last, {IsTopRole});
    }
    if (rowCount() != oldCount)
        emit countChanged();
    // Checked apart from the count: replacing the top page changes the location while the count
    // stays the same.
    if (location() != before)
        emit locationChanged();
}
