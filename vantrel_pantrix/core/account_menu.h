#pragma once

#include "vantrel_auth/main_menu.h"
#include "vantrel_core/platform/provider_container.h"

#include <QMetaObject>

#include <memory>

class OfflineSync;
class Router;
class SnackBarHost;

/// The main menu bound to the sync engine of the current user: refresh runs a
/// sync, signing out lets the engine push what it can, and the guest flag
/// follows the engine.
class AccountMenu : public MainMenu {
    Q_OBJECT
public:
    AccountMenu(std::shared_ptr<OfflineSync> sync, ProviderContainer& container, QObject* parent = nullptr);
    ~AccountMenu() override;

private:
    std::shared_ptr<OfflineSync> sync;
    QMetaObject::Connection syncChanged;
    QMetaObject::Connection themeChanged;
    ProviderSubscription versionSubscription;
};
