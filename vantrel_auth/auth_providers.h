#pragma once

#include "vantrel_auth/auth_controller.h"
#include "vantrel_core/platform/provider_container.h"

#include <QString>

#include <memory>

class ApiClient;
class AuthRepository;
class TokenStore;
class UserCache;

// The sign-in entries of the dependency container.

/// The bearer token holder; the app must override it (a `SecureTokenStore`).
extern const Provider<std::shared_ptr<TokenStore>> tokenStoreProvider;
/// The list service's base URL; the app must override it (`resolveApiBaseUrl()`).
extern const Provider<QString> apiBaseUrlProvider;
/// The last signed-in user; memory-only unless overridden with one over the preferences store.
extern const Provider<std::shared_ptr<UserCache>> userCacheProvider;
/// The HTTP client of the base URL and token store; an invalid token ends the session.
extern const Provider<std::shared_ptr<ApiClient>> apiClientProvider;
/// The sign-in calls over the API client, the token store and the user cache.
extern const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider;
/// The sign-in state, with `AuthController` as its notifier; restoration starts on first use.
extern const NotifierProvider<AuthController, AuthState> authProvider;
