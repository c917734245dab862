#pragma once

#include "vantrel_core/platform/provider_container.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class OfflineSync;
class VantrelPantrixApp;

/// Resolves the list id of the location "/lists/:listId" to a list of the
/// current user's sync engine, following the engine's changes.
class ListPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VantrelPantrixApp* app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(QString listId READ listId WRITE setListId NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString listName READ listName NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
public:
    explicit ListPageState(QObject* parent = nullptr);
    ~ListPageState() override;

    VantrelPantrixApp* app() const { return m_app; }
    void setApp(VantrelPantrixApp* app);
    QString listId() const { return m_listId; }
    void setListId(const QString& listId);

    /// "starting" (no engine yet), "found", "loading" (lists not loaded yet) or "gone".
    QString status() const;
    QString listName() const;
    /// "Loading…" or "This list is no longer available." when the list is not found.
    QString message() const;

signals:
    void appChanged();
    void changed();

private:
    void bindEngine(std::shared_ptr<OfflineSync> sync);

    QPointer<VantrelPantrixApp> m_app;
    QString m_listId;
    std::shared_ptr<OfflineSync> m_sync;
    QMetaObject::Connection m_syncChanged;
    ProviderSubscription m_subscription;
};
