#pragma once

#include "vantrel_core/platform/provider_container.h"
#include "vantrel_pantrix/features/lists/lists_model.h"
#include "vantrel_pantrix/features/lists/models.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class ListShareDialog;
class MainMenu;
class OfflineSync;
class QQuickItem;
class SnackBarHost;
class VantrelPantrixApp;

/// The state of the lists screen: the lists of the current user's sync engine
/// with their counts, and the actions on them. Rebuilt on every change of the
/// engine; every step that waits checks afterwards that the screen is still shown.
class ListsScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VantrelPantrixApp* app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool guest READ guest NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(ListsModel* lists READ lists CONSTANT)
    Q_PROPERTY(MainMenu* menu READ menu NOTIFY menuChanged)
    Q_PROPERTY(SnackBarHost* snackBars READ snackBars NOTIFY appChanged)
public:
    /// Most lists a user may own.
    static constexpr int maxOwnedLists = 100;

    explicit ListsScreenState(QObject* parent = nullptr);
    ~ListsScreenState() override;

    VantrelPantrixApp* app() const { return m_app; }
    void setApp(VantrelPantrixApp* app);

    /// "starting" (no engine yet), "loading", "failed" (first load failed) or "loaded".
    QString status() const;
    /// "Could not load your lists: " and the error.
    QString loadError() const;
    bool guest() const;
    bool empty() const { return m_lists->rowCount() == 0; }
    bool refreshing() const { return m_refreshing; }
    ListsModel* lists() const { return m_lists; }
    MainMenu* menu() const;
    SnackBarHost* snackBars() const { return m_snackBars.get(); }

    /// Runs a sync (the Try again button).
    Q_INVOKABLE void tryAgain();
    /// Pull-to-refresh: a sync, with `refreshing` set until it ends.
    Q_INVOKABLE void refresh();
    /// The floating button: "sign-in-prompt" for a guest, "limit" (after the
    /// snack bar) at the most owned lists, else "name" (ask for the name).
    Q_INVOKABLE QString newList();
    /// Creates a list with the name from the name dialog.
    Q_INVOKABLE void createList(const QString& name);
    Q_INVOKABLE void signIn();
    Q_INVOKABLE void openList(const QString& listId);
    /// A double click on a row: true when the row's list may be renamed (the owner's).
    Q_INVOKABLE bool renamesOnDoubleClick(const QString& listId) const;
    /// The row's context menu entries by role.
    Q_INVOKABLE QVariantList menuEntries(const QString& listId) const;
    Q_INVOKABLE QString nameOf(const QString& listId) const;
    Q_INVOKABLE void renameList(const QString& listId, const QString& name);
    /// "Delete "<name>"?"
    Q_INVOKABLE QString deleteTitle(const QString& listId) const;
    Q_INVOKABLE void deleteList(const QString& listId);
    /// The sharing dialog of a list, owned by `owner` (the dialog's view).
    Q_INVOKABLE ListShareDialog* createShareDialog(const QString& listId, QObject* owner);
    /// Gives the platform clock to a click area or a context menu region.
    Q_INVOKABLE void attachClock(QQuickItem* item);
    /// The screen goes away.
    Q_INVOKABLE void dispose();

    std::shared_ptr<OfflineSync> engine() const { return m_sync; }

signals:
    void appChanged();
    void changed();
    void menuChanged();

private:
    void bindEngine(std::shared_ptr<OfflineSync> sync);
    void rebuild();
    std::optional<ShoppingList> listOf(const QString& listId) const;
    void showSnackBar(const QString& text);
    QCoro::Task<> create(QString name);
    QCoro::Task<> runRefresh();

    QPointer<VantrelPantrixApp> m_app;
    std::shared_ptr<OfflineSync> m_sync;
    std::shared_ptr<SnackBarHost> m_snackBars;
    ListsModel* m_lists;
    MainMenu* m_menu = nullptr;
    QMetaObject::Connection m_syncChanged;
    ProviderSubscription m_syncSubscription;
    bool m_refreshing = false;
    bool m_disposed = false;
};
