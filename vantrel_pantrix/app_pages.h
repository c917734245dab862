#pragma once

#include "vantrel_core/platform/router.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

/// The router's stack as the root view shows it: one page per location, the
/// top one visible. Changes are reported row by row, so pages below the top
/// keep their state.
class AppPages : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The pages follow the app's router")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
public:
    enum Role {
        LocationRole = Qt::UserRole + 1, ///< the location, as navigated to
        PatternRole,                     ///< the route's pattern; empty on the error page
        UrlRole,                         ///< the QML file of the page
        PropertiesRole,                  ///< initial properties: the path parameters, or the error
        IsTopRole,                       ///< whether the page is the visible one
    };

    explicit AppPages(Router* router, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString location() const;

    /// The QML file that shows a route; the placeholder page while a screen is not there.
    static QUrl pageUrl(const RouteMatch& match);

signals:
    void countChanged();
    void locationChanged();

private:
    void sync();

    QPointer<Router> router;
    std::vector<RouteMatch> pages;
};
