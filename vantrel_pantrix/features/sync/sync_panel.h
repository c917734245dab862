#pragma once

#include "vantrel_core/platform/provider_container.h"
#include "vantrel_pantrix/app.h"
#include "vantrel_pantrix/features/offline/operation_words.h"
#include "vantrel_pantrix/features/offline/refusal_log.h"
#include "vantrel_pantrix/features/sync/sync_panel_models.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <vector>

class Clock;
class HiddenSuggestions;
class OfflineSync;

/// The queued edits grouped by list, lists in the order of their first edit.
std::vector<QueuedEditRow> queuedRows(const std::vector<EditInWords>& edits);
/// What the app did about a refused edit, in words.
QString refusalActionText(RefusalAction action, bool refreshed);
/// The refused edits as rows, newest first, under "This run" and "Earlier runs".
std::vector<RefusedEditRow> refusedRows(const std::vector<RefusalEntry>& entries, UtcTime now,
                                        const std::function<int(UtcTime)>& localOffset);

/// The sync status panel: whether the app is online and when it last synced,
/// every edit waiting to be sent in words, the edits the service refused, and
/// the items hidden from the empty add field's offer. It reads the engine, its
/// outbox and the refusal log, follows their changes while it lives, and only
/// asks for syncs: it changes no rule of the sync.
class SyncPanelState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VantrelPantrixApp* app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(bool guest READ guest NOTIFY changed)
    Q_PROPERTY(bool online READ online NOTIFY changed)
    Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString lastSyncText READ lastSyncText NOTIFY changed)
    Q_PROPERTY(QString pendingText READ pendingText NOTIFY changed)
    Q_PROPERTY(QString guestText READ guestText CONSTANT)
    Q_PROPERTY(QString refusedText READ refusedText NOTIFY changed)
    Q_PROPERTY(QueuedEditsModel* queued READ queued CONSTANT)
    Q_PROPERTY(RefusedEditsModel* refused READ refused CONSTANT)
    Q_PROPERTY(QStringList hiddenNames READ hiddenNames NOTIFY changed)

public:
    struct Services {
        std::shared_ptr<OfflineSync> sync;
        std::shared_ptr<RefusalLog> refusals;
        std::shared_ptr<HiddenSuggestions> hidden;
        std::shared_ptr<Clock> clock;
    };

    explicit SyncPanelState(QObject* parent = nullptr);
    ~SyncPanelState() override;

    VantrelPantrixApp* app() const { return appObject; }
    void setApp(VantrelPantrixApp* app);
    /// Takes the services directly (tests, or the app through `setApp`).
    void setServices(Services services);

    bool ready() const { return services.sync != nullptr; }
    bool guest() const;
    bool online() const;
    bool syncing() const { return syncRunning; }
    QString statusText() const;
    QString lastSyncText() const;
    QString pendingText() const;
    QString guestText() const;
    QString refusedText() const;
    QueuedEditsModel* queued() const { return queuedModel; }
    RefusedEditsModel* refused() const { return refusedModel; }
    QStringList hiddenNames() const;

    /// Runs a sync; the panel shows it running until it ends.
    Q_INVOKABLE void syncNow();
    /// Offers a hidden item for the empty add field again.
    Q_INVOKABLE void unhide(const QString& name);

signals:
    void appChanged();
    void changed();

private:
    void connectServices();
    void rebuild();
    UtcTime now() const;

    QPointer<VantrelPantrixApp> appObject;
    Services services;
    std::vector<QMetaObject::Connection> connections;
    std::vector<ProviderSubscription> subscriptions;
    QueuedEditsModel* queuedModel;
    RefusedEditsModel* refusedModel;
    bool syncRunning = false;
};
