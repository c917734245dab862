/*
 * Turns a location into a matched page and keeps the pages as a stack. `go`, `push` and `refresh`
 * pass the location through `resolve`, which alternates `match` and the redirect callback until
 * the location settles or an error page results. Stack changes then go through `setStack`, which
 * compares, stores and signals; `back` can instead use up a recorded entry and leave the stack
 * alone. `current` reads the top without a check, so the router must be started first.
 */
#include "router.h"

std::optional<QHash<QString, QString>> matchRoutePattern(const QString& pattern, const QString& path)
{
    const QStringList want = pattern.split(u'/', Qt::SkipEmptyParts);
    const QStringList have = path.split(u'/', Qt::SkipEmptyParts);
    // Empty segments are dropped before the count, so "/lists//7/" fits "/lists/:listId" with
    // listId = 7, while "lists/7" fails for its missing leading slash.
    if (want.size() != have.size() || !path.startsWith(u'/'))
        return std::nullopt;
    QHash<QString, QString> params;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(u':'))
            params.insert(want[i].mid(1), have[i]);
        else if (want[i] != have[i])
            return std::nullopt;
    }
    return params;
}

Router::Router(QStringList patterns, Redirect redirect, QObject* parent)
    : QObject(parent), m_patterns(std::move(patterns)), m_redirect(std::move(redirect))
{
}

RouteMatch Router::match(const QString& location) const
{
    RouteMatch m;
    m.location = location;
    m.path = location.section(u'?', 0, 0);
    if (m.path.isEmpty())
        m.path = QStringLiteral("/");
    for (const auto& pattern : m_patterns) {
        if (auto params = matchRoutePattern(pattern, m.path)) {
            m.pattern = pattern;
            m.params = std::move(*params);
            return m;
        }
    }
    m.error = QStringLiteral("Page not found: %1").arg(location);
    return m;
}

RouteMatch Router::resolve(QString location) const
{
    for (int redirects = 0;; ++redirects) {
        RouteMatch m = match(location);
        if (!m.error.isEmpty())
            return m;
        const auto target = m_redirect ? m_redirect(m.path) : std::nullopt;
        // A target equal to the full location, query included, counts as staying; otherwise a
        // redirect naming the current page would loop into the limit.
        if (!target || *target == m.location)
            return m;
        // Five redirects are followed; a sixth target gives the error page.
        if (redirects == redirectLimit) {
            RouteMatch failed;
            failed.location = failed.path = m.location;
            failed.error = QStringLiteral("Too many redirects: %1").arg(m.location);
            return failed;
        }
        location = *target;
    }
}

void Router::start(const QString& initialLocation) { go(initialLocation); }

void Router::go(const QString& location) { setStack({resolve(location)}); }

void Router::push(const QString& location)
{
    auto stack = m_stack;
    stack.push_back(resolve(location));
    setStack(std::move(stack));
}

void Router::pop()
{
    if (!canPop())
        return;
    auto stack = m_stack;
    stack.pop_back();
    setStack(std::move(stack));
}

void Router::back()
{
    if (m_recordedEntries > 0) {
        --m_recordedEntries;
        emit routeChanged();
        return;
    }
    pop();
}

void Router::refresh()
{
    if (m_stack.empty())
        return;
    RouteMatch top = resolve(m_stack.back().location);
    // An unchanged top must return here, since the call below would drop the pages under it.
    if (top.location == m_stack.back().location && top.error == m_stack.back().error)
        return;
    // A redirect on refresh replaces the whole stack, as `go` does.
    setStack({std::move(top)});
}

void Router::setStack(std::vector<RouteMatch> stack)
{
    const QString before = location();
    const bool wasEmpty = m_stack.empty();
    // An equal stack keeps its recorded entries and emits nothing.
    if (stack == m_stack)
        return;
    m_stack = std::move(stack);
    m_recordedEntries = 0;
    emit stackChanged();
    if (wasEmpty || location() != before)
        emit locationChanged(location());
    emit routeChanged();
}
