#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

/// One location on the router's stack, matched against a route pattern.
struct RouteMatch {
    QString location; // as navigated to, with any query
    QString path;     // without the query
    QString pattern;  // the route's pattern, e.g. "/lists/:listId"; empty for the error page
    QHash<QString, QString> params;
    QString error;    // set on the error page: no route, or too many redirects

    bool operator==(const RouteMatch&) const = default;
};

/// Matches a path against a pattern whose segments may be parameters (":name").
std::optional<QHash<QString, QString>> matchRoutePattern(const QString& pattern, const QString& path);

/// An observable integer; every change makes a router run its redirect again.
class RefreshCounter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    int value() const { return m_value; }
    void increment()
    {
        ++m_value;
        emit valueChanged();
    }

signals:
    void valueChanged();

private:
    int m_value = 0;
};

/// A stack of locations over a fixed set of path patterns. A redirect is
/// consulted on every navigation and on `refresh`; at most `redirectLimit`
/// redirects happen in a row, beyond that the router shows its error page.
class Router : public QObject {
    Q_OBJECT
public:
    /// Gives the location to go to instead, or nothing to stay. Gets the matched path.
    using Redirect = std::function<std::optional<QString>(const QString& path)>;
    static constexpr int redirectLimit = 5;

    Router(QStringList patterns, Redirect redirect, QObject* parent = nullptr);

    /// Starts at the initial location (the platform's default is "/").
    void start(const QString& initialLocation = QStringLiteral("/"));
    /// Replaces the stack with the location.
    void go(const QString& location);
    /// Puts the location on top of the stack.
    void push(const QString& location);
    /// Removes the top location, when there is one below it.
    void pop();
    bool canPop() const { return m_stack.size() > 1; }
    /// Records the top location again as a history entry of its own, without
    /// a new page: the next back navigation returns to it and stays on the page.
    void recordEntry() { ++m_recordedEntries; }
    /// A back navigation (the platform's back request): goes back over the
    /// newest recorded entry when there is one, else pops the page.
    void back();
    /// Runs the redirect again for the current location.
    void refresh();

    /// The top location's path (with the query, as navigated to).
    QString location() const { return m_stack.empty() ? QString() : m_stack.back().location; }
    const RouteMatch& current() const { return m_stack.back(); }
    const std::vector<RouteMatch>& stack() const { return m_stack; }

signals:
    /// The stack changed; `locationChanged` follows when the top location is new.
    void stackChanged();
    void locationChanged(const QString& location);
    /// The history moved: the stack changed, or a back navigation went back
    /// over a recorded entry.
    void routeChanged();

private:
    RouteMatch resolve(QString location) const;
    RouteMatch match(const QString& location) const;
    void setStack(std::vector<RouteMatch> stack);

    QStringList m_patterns;
    Redirect m_redirect;
    std::vector<RouteMatch> m_stack;
    // Entries recorded over the top page; they go with it.
    int m_recordedEntries = 0;
};
