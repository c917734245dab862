/*
 * Defines the app's shared objects and how they depend on each other. Each notifier is built on
 * its store, and the router ties sign-in and navigation together: a new sign-in state makes it
 * redirect again, and each restorable location it reaches is saved for the current user.
 * restorePage() reads that saved location back when a redirect asks for it.
 */
#include "app_providers.h"

#include "vantrel_auth/auth_providers.h"
#include "vantrel_core/app_version.h"
#include "vantrel_core/last_location.h"
#include "vantrel_core/platform/router.h"

const Provider<std::shared_ptr<LastLocation>> lastLocationProvider{
    "lastLocationProvider", [](Ref&) { return std::make_shared<LastLocation>(); }};

const Provider<std::shared_ptr<ThemeModeStore>> themeModeStoreProvider{
    "themeModeStoreProvider", [](Ref&) { return std::make_shared<ThemeModeStore>(); }};

// The last two arguments name the getter for the state and the signal that announces a new one.
const NotifierProvider<ThemeModeController, ThemeMode> themeModeProvider{
    "themeModeProvider",
    [](Ref& ref) { return std::make_shared<ThemeModeController>(ref.read(themeModeStoreProvider)); },
    &ThemeModeController::themeMode, &ThemeModeController::themeModeChanged};

const FutureProvider<QString> appVersionProvider{"appVersionProvider", [](Ref&) { return loadAppVersion(); }};

const Provider<std::shared_ptr<CollapsedGroupsStore>> collapsedGroupsStoreProvider{
    "collapsedGroupsStoreProvider", [](Ref&) { return std::make_shared<CollapsedGroupsStore>(); }};

const NotifierProvider<CollapsedGroups, CollapsedSet> collapsedGroupsProvider{
    "collapsedGroupsProvider",
    [](Ref& ref) { return std::make_shared<CollapsedGroups>(ref.read(collapsedGroupsStoreProvider)); },
    &CollapsedGroups::state, &CollapsedGroups::changed};

const Provider<std::shared_ptr<SectionOrderStore>> sectionOrderStoreProvider{
    "sectionOrderStoreProvider", [](Ref&) { return std::make_shared<SectionOrderStore>(); }};

const NotifierProvider<SectionOrder, SavedOrder> sectionOrderProvider{
    "sectionOrderProvider",
    [](Ref& ref) { return std::make_shared<SectionOrder>(ref.read(sectionOrderStoreProvider)); },
    &SectionOrder::state, &SectionOrder::changed};

std::optional<QString> userIdOf(ProviderContainer& container)
{
    const AuthState state = container.read(authProvider);
    // Guests share the fixed id "guest", so their last location is stored like that of a signed-in
    // user.
    if (state.status() == AuthStatus::guest)
        return QStringLiteral("guest");
    if (state.user())
        return state.user()->id;
    return std::nullopt;
}

std::optional<QString> restorePage(ProviderContainer& container)
{
    const auto userId = userIdOf(container);
    if (!userId)
        return std::nullopt;
    const auto stored = container.read(lastLocationProvider)->read(*userId);
    // Checked again on reading, because a stored path may no longer be one that can be restored.
    if (stored && isRestorable(*stored))
        return stored;
    return std::nullopt;
}

const Provider<std::shared_ptr<Router>> routerProvider{"routerProvider", [](Ref& ref) {
    // The callbacks below can run long after this function has returned, so they capture the
    // container and not the ref parameter.
    ProviderContainer* container = &ref.container();
    auto refresh = std::make_shared<RefreshCounter>();
    auto router = std::make_shared<Router>(appRoutes(), [container](const QString& loc) {
        // The sign-in state is read at each redirect, so it is current. restorePage() is handed
        // over as a function, and storage is read only if the redirect calls it.
        return appRedirect(container->read(authProvider).status(), loc, [container] { return restorePage(*container); });
    });
    // The counter turns a sign-in change into a signal the router can take; the listener below
    // holds it alive.
    QObject::connect(refresh.get(), &RefreshCounter::valueChanged, router.get(), &Router::refresh);
    // Every new sign-in state makes the router run its redirect again.
    ref.listen(authProvider, [refresh](const AuthState&, const AuthState&) { refresh->increment(); });
    auto lastLocation = ref.read(lastLocationProvider);
    QObject::connect(router.get(), &Router::locationChanged, router.get(), [container, lastLocation](const QString& location) {
        const auto userId = userIdOf(*container);
        // Drops the query before the check and the write: "/lists/7?tab=1" is saved as "/lists/7".
        const QString path = location.section(u'?', 0, 0);
        // Without a user id there is no one to save the location for, so it is skipped.
        if (userId && isRestorable(path))
            lastLocation->write(*userId, path);
    });
    // The captured pointers keep both objects alive until disposal, when later sign-in changes
    // stop reaching the router.
    ref.onDispose([refresh, router] { QObject::disconnect(refresh.get(), nullptr, router.get(), nullptr); });
    // Started last, so the redirect, the refresh and the saving of locations are in place for the
    // first navigation.
    router->start();
    return router;
}};
