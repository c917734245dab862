/*
 * Binds the generic main menu to the sync engine, router, session, snack bars and theme of one
 * provider container. Actions flow out through hooks that hold shared pointers to what they call,
 * while engine and theme signals and the version subscription bring state back into the menu.
 */
#include "vantrel_pantrix/core/account_menu.h"

#include "vantrel_auth/auth_providers.h"
#include "vantrel_core/platform/router.h"
#include "vantrel_core/snack_bar.h"
#include "vantrel_pantrix/app_providers.h"
#include "vantrel_pantrix/features/lists/lists_providers.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"

#include <QCoroFuture>

namespace {

// These hold what they call on for as long as the call runs.
QCoro::Task<> runSync(std::shared_ptr<OfflineSync> sync) { co_await sync->sync(); }

QCoro::Task<bool> signOutOf(std::shared_ptr<OfflineSync> sync) { co_return co_await sync->signOut(); }

QCoro::Task<> endSession(std::shared_ptr<AuthController> auth) { co_await auth->logout(); }

MainMenu::Hooks hooksFor(ProviderContainer& container)
{
    MainMenu::Hooks hooks;
    std::shared_ptr<Router> router = container.read(routerProvider);
    std::shared_ptr<AuthController> auth = container.notifier(authProvider);
    std::shared_ptr<SnackBarHost> snackBars = container.read(snackBarHostProvider);
    std::shared_ptr<ThemeModeController> theme = container.notifier(themeModeProvider);
    hooks.pushLogin = [router] { router->push(QStringLiteral("/login")); };
    hooks.openSyncStatus = [router] { router->push(QStringLiteral("/sync")); };
    hooks.logout = [auth] { return endSession(auth); };
    hooks.showSnackBar = [snackBars](QString text) { snackBars->show(std::move(text), SnackBarHost::errorDuration); };
    hooks.themeMode = [theme] { return themeModeName(theme->themeMode()); };
    // A name that themeModeFromName does not recognise leaves the theme as it is.
    hooks.chooseThemeMode = [theme](QString name) {
        if (const auto mode = themeModeFromName(name))
            theme->choose(*mode);
    };
    return hooks;
}

} // namespace

// The base class is initialized first, so isGuest() and the two lambda captures use engine before
// the last initializer moves it into sync. The body must use sync, because engine is empty by
// then.
AccountMenu::AccountMenu(std::shared_ptr<OfflineSync> engine, ProviderContainer& container, QObject* parent)
    : MainMenu(QStringLiteral("Vantrel Pantrix"), engine->isGuest(), [engine] { return runSync(engine); },
               [engine] { return signOutOf(engine); }, hooksFor(container), parent),
      sync(std::move(engine))
{
    syncChanged = connect(sync.get(), &OfflineSync::changed, this, [this] { setGuest(sync->isGuest()); });
    themeChanged = connect(container.notifier(themeModeProvider).get(), &ThemeModeController::themeModeChanged, this,
                           [this] { notifyThemeModeChanged(); });
    versionSubscription = container.listen(
        appVersionProvider,
        [this](const AsyncValue<QString>&, const AsyncValue<QString>& version) {
            // Loading wins over an error, and the value is dereferenced only when neither holds.
            if (version.isLoading())
                setVersion(VersionState::Loading);
            else if (version.hasError())
                setVersion(VersionState::Failed);
            else
                setVersion(VersionState::Ready, *version.value);
        },
        true);
}

AccountMenu::~AccountMenu()
{
    // Members of this class go before the QObject base drops its connections, so both are cut
    // here. Otherwise a signal sent during destruction could run a lambda on a menu that is partly
    // gone.
    disconnect(syncChanged);
    disconnect(themeChanged);
}
