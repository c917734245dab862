#pragma once

#include "vantrel_core/platform/provider_container.h"
#include "vantrel_pantrix/app.h"
#include "vantrel_auth/main_menu.h"
#include "vantrel_core/snack_bar.h"
#include "vantrel_pantrix/features/items/screen/add_field_model.h"
#include "vantrel_pantrix/features/offline/check_offs.h"
#include "vantrel_pantrix/features/items/gestures/item_drag_controller.h"
#include "vantrel_pantrix/features/items/screen/list_screen_model.h"
#include "vantrel_pantrix/features/items/gestures/reorder_drag_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <deque>
#include <functional>
#include <memory>

class AccountMenu;
class CategoryGuesser;
class Clock;
class OneShotTimer;
class CollapsedGroups;
class HiddenSuggestions;
class OfflineSync;
class SectionOrder;

/// The state of the screen of one list: it regroups the list on every change of
/// the sync engine, the collapsed groups and the saved order, keeps the models
/// the view draws, and turns the view's actions (checks, drops, renames,
/// deletions) into commands of the sync engine with their undo notices.
class ListScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VantrelPantrixApp* app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(QString listId READ listId WRITE setListId NOTIFY appChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY engineChanged)
    Q_PROPERTY(bool guest READ guest NOTIFY engineChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY engineChanged)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY engineChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY engineChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(ListScreenModel* model READ model CONSTANT)
    Q_PROPERTY(AddFieldModel* addField READ addField CONSTANT)
    Q_PROPERTY(SnackBarHost* notices READ notices NOTIFY engineChanged)
    Q_PROPERTY(ItemDragController* itemDrag READ itemDrag CONSTANT)
    Q_PROPERTY(ReorderDragController* reorderDrag READ reorderDrag CONSTANT)
    Q_PROPERTY(MainMenu* menu READ menu NOTIFY menuChanged)

public:
    /// What the screen reads and calls; the app's container provides it.
    struct Services {
        std::shared_ptr<OfflineSync> sync;
        std::shared_ptr<CollapsedGroups> collapsed;
        std::shared_ptr<SectionOrder> order;
        QList<Suggestion> catalog;
        std::shared_ptr<const CategoryGuesser> guesser;
        std::shared_ptr<Clock> clock;
        /// Items the account hid from the empty field's offer; may be null.
        std::shared_ptr<HiddenSuggestions> hidden;
    };

    static constexpr int maxStores = 100;
    static constexpr double autoScrollEdge = 80;
    static constexpr double autoScrollStep = 12;

    explicit ListScreenState(QObject* parent = nullptr);
    ~ListScreenState() override;

    VantrelPantrixApp* app() const { return appObject; }
    void setApp(VantrelPantrixApp* app);
    QString listId() const { return id; }
    void setListId(const QString& listId);
    /// Takes the services directly (tests, or the app through `setApp`).
    void setServices(Services services);

    bool ready() const { return services.sync != nullptr; }
    bool guest() const;
    bool offline() const;
    int pendingCount() const;
    QString notice() const;
    bool refreshing() const { return refreshRunning; }
    ListScreenModel* model() const { return screenModel; }
    AddFieldModel* addField() const { return addFieldModel; }
    SnackBarHost* notices() const { return snackBar; }
    ItemDragController* itemDrag() const { return itemDragController; }
    ReorderDragController* reorderDrag() const { return reorderDragController; }
    /// The account menu of the bar, bound to the engine; none without the app.
    MainMenu* menu() const;

    // Groups.
    Q_INVOKABLE void toggleStore(const QString& storeId);
    Q_INVOKABLE void toggleUnknownStore();
    Q_INVOKABLE void toggleCheckedGroup();
    Q_INVOKABLE void renameStore(const QString& storeId, const QString& name);
    Q_INVOKABLE void renameSection(const QString& sectionId, const QString& name);
    /// Gathers a store's unsectioned items into a new section of that name.
    Q_INVOKABLE void renameUnsectioned(const QString& storeId, const QString& name);
    /// Files the Unknown Store group's items under a new store of that name.
    Q_INVOKABLE void nameUnknownStore(const QString& name);
    Q_INVOKABLE void deleteStore(const QString& storeId);
    /// "New store": false (with a notice) when the list has 100 stores.
    Q_INVOKABLE bool canCreateStore();
    Q_INVOKABLE void createStore(const QString& name);

    // Rows.
    Q_INVOKABLE void toggleItem(const QString& itemId);
    Q_INVOKABLE void deleteItem(const QString& itemId);
    /// The edit dialog's result: renames and sets the note (both trimmed).
    Q_INVOKABLE void saveItem(const QString& itemId, const QString& name, const QString& notes);

    // Drops of dragged items.
    Q_INVOKABLE void dropOnStore(const QString& storeId, const QVariant& item);
    Q_INVOKABLE void dropOnBlock(const QString& storeId, const QString& sectionId, bool unsectioned,
                                 const QVariant& item);
    Q_INVOKABLE void dropOnUnknownStore(const QVariant& item);
    /// Whether a dragged item already sits in a block (a drop there does nothing).
    Q_INVOKABLE bool isInBlock(const QVariant& item, const QString& storeId, const QString& sectionId,
                               bool unsectioned) const;
    /// Where the dragged item would land in a store's group: {heading, sectionId, unsectioned, label}.
    Q_INVOKABLE QVariantMap dropSpotFor(const QString& storeId, const QVariant& item) const;

    /// The content position after a drag's pointer moved to `y` (relative to the
    /// top of the scrolling area); the current position when nothing scrolls.
    Q_INVOKABLE double autoScrollTarget(double y, double areaHeight, double contentY, double maxContentY) const;

    /// The item's id, name and notes (empty when it is gone), for the edit dialog.
    Q_INVOKABLE QVariantMap itemData(const QString& itemId) const;
    /// The rows of the move dialog for an item.
    Q_INVOKABLE QVariantList moveDestinations(const QString& itemId) const;
    /// A row of the move dialog was chosen (the dialog has closed).
    Q_INVOKABLE void chooseMoveDestination(const QString& itemId, const QVariantMap& row);

    /// Leaves an item out of the empty field's offer, with a notice to undo it.
    Q_INVOKABLE void hideSuggestion(const QString& name);

    /// Pull-to-refresh: runs a sync and shows progress until it completes.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void dismissNotice();
    /// After the first frame: a signed-in user's list is synced once.
    Q_INVOKABLE void start();

    /// Runs a move inside the list and offers to undo it when the item moved.
    void moveWithUndo(const ListItem& item, const std::function<void()>& apply);
    /// Tells of a move to another list, with an undo that brings the item back.
    void notifyMovedToList(const ListItem& item, const QString& targetListId, const QString& targetListName);
    /// Hides the notice on show and shows this one (10 s, with "Undo" when given).
    void showNotice(const QString& text, std::function<void()> onUndo = {});
    /// A 4-second message; it waits for the notice on show instead of hiding it.
    void showError(const QString& text);

    std::optional<ListItem> findItem(const QString& itemId) const;
    OfflineSync* sync() const { return services.sync.get(); }
    /// What the screen groups: the list's records, its saved order and the time now.
    ListProjection projection() const;
    SavedOrder savedOrder() const;
    UtcTime currentTime() const;

signals:
    void appChanged();
    void engineChanged();
    void refreshingChanged();
    void menuChanged();
    /// A back navigation arrived while the add field had the focus: the view
    /// takes the focus from the field (after the frame) instead of leaving.
    void closeAddFieldRequested();
    /// A drag's pointer moved (scene position); the view scrolls near the edges.
    void autoScrollRequested(QPointF position);

private:
    void connectServices();
    /// Groups the whole list anew.
    void rebuild();
    /// After a change of the engine: regroups the items it changed, or the whole list.
    void engineUpdated();
    /// Regroups only the items the engine changed since the last grouping; false
    /// when the list must be grouped anew (list_screen_regroup.cpp).
    bool regroupChanged();
    /// What the models show now, and what it was grouped from.
    struct Grouped {
        ListGrouping grouping;
        quint64 version = 0;
        std::vector<Store> stores;
        std::vector<Section> sections;
        std::optional<UtcTime> nextExpiry;
    };
    /// The add field's part after a regrouping.
    void afterGrouping();
    void showNextNotice();
    /// Sets the timer for the next checked item to pass its 24 hours; that time, if any.
    std::optional<UtcTime> scheduleExpiry(const ListGrouping& grouping, UtcTime now);
    void bindMenu();
    void recordHistoryEntry();
    void routeChanged();
    void deleteWithUndo(const ListItem& item);
    QCoro::Task<> moveToNewList(ListItem item);
    std::optional<QString> sectionNameOf(const std::optional<QString>& sectionId) const;
    /// Why a row is offered for the empty field (list_screen_suggestions.cpp).
    QString dueReasonOf(const Suggestion& suggestion) const;
    /// The check-off statistics of the engine's data, computed once per change.
    const CheckOffs& checkOffs() const;
    /// The names (lower case) of the list's unchecked items, kept as long as `checkOffs`.
    const QSet<QString>& uncheckedNames() const;

    QPointer<VantrelPantrixApp> appObject;
    QString id;
    Services services;
    std::vector<QMetaObject::Connection> connections;
    std::vector<ProviderSubscription> subscriptions;
    ListScreenModel* screenModel;
    AddFieldModel* addFieldModel;
    SnackBarHost* snackBar = nullptr;
    ItemDragController* itemDragController;
    ReorderDragController* reorderDragController;
    bool refreshRunning = false;
    struct WaitingNotice {
        QString text;
        std::chrono::milliseconds duration;
        std::function<void()> onUndo;
    };
    // Notices that wait for the one on show to go, oldest first.
    std::deque<WaitingNotice> waitingNotices;
    // Regroups when the next checked item passes its 24 hours.
    std::unique_ptr<OneShotTimer> expiryTimer;
    std::shared_ptr<Clock> timerClock;
    AccountMenu* accountMenu = nullptr;
    // History entries recorded while the add field had the focus, not yet
    // gone back over.
    int pendingHistoryEntries = 0;
    QMetaObject::Connection routeListener;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::optional<Grouped> grouped;
    mutable std::optional<CheckOffs> checkOffsMemo;
    mutable std::optional<QSet<QString>> uncheckedNamesMemo;
};
