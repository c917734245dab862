/*
 * Builds the sign-in objects and joins them in a chain: the base URL and the token store feed the
 * API client, the client feeds the repository, and the repository feeds the controller. News of an
 * expired session goes the other way, through a callback from the client to the controller.
 */
#include "auth_providers.h"

#include "vantrel_auth/auth_repository.h"
#include "vantrel_auth/user_cache.h"
#include "vantrel_core/api_client.h"
#include "vantrel_core/token_store.h"

const Provider<std::shared_ptr<TokenStore>> tokenStoreProvider{
    "tokenStoreProvider", [](Ref&) -> std::shared_ptr<TokenStore> {
        throw UnimplementedProviderError("The app must override tokenStoreProvider.");
    }};

const Provider<QString> apiBaseUrlProvider{"apiBaseUrlProvider", [](Ref&) -> QString {
                                               throw UnimplementedProviderError(
                                                   "The app must override apiBaseUrlProvider.");
                                           }};

const Provider<std::shared_ptr<UserCache>> userCacheProvider{
    "userCacheProvider", [](Ref&) { return std::make_shared<UserCache>(); }};

const Provider<std::shared_ptr<ApiClient>> apiClientProvider{
    "apiClientProvider", [](Ref& ref) {
        const QString baseUrl = ref.watch(apiBaseUrlProvider);
        auto tokens = ref.watch(tokenStoreProvider);
        ProviderContainer* container = &ref.container();
        // The client is shared and may outlive the container, so the callback asks this check
        // before it uses the raw container pointer. It looks the controller up only when called,
        // because the controller is itself built on this client.
        auto alive = ref.aliveCheck();
        return std::make_shared<ApiClient>(baseUrl, tokens, [container, alive] {
            if (alive())
                container->notifier(authProvider)->sessionExpired();
        });
    }};

const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider{
    "authRepositoryProvider", [](Ref& ref) {
        auto api = ref.watch(apiClientProvider);
        auto tokens = ref.watch(tokenStoreProvider);
        auto userCache = ref.watch(userCacheProvider);
        // The repository uses its cache without a null check, so an override that gives null is
        // replaced here.
        if (!userCache)
            userCache = std::make_shared<UserCache>();
        return std::make_shared<AuthRepository>(api, tokens, userCache);
    }};

const NotifierProvider<AuthController, AuthState> authProvider{
    "authProvider",
    [](Ref& ref) {
        auto controller = std::make_shared<AuthController>(ref.read(authRepositoryProvider));
        // Only queues the restoration, so the controller is handed out in the unknown state.
        controller->build();
        return controller;
    },
    &AuthController::state, &AuthController::changed};
