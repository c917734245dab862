/*
 * Makes the sign-in states. Each of the four without a user has one shared object, created on
 * first use, so repeated calls compare as the same state. A signed-in state gets a new object on
 * each call.
 */
#include "auth_state.h"

AuthState AuthState::unknown()
{
    static const auto data = std::make_shared<const Data>(Data{AuthStatus::unknown, std::nullopt, false});
    return AuthState(data);
}

AuthState AuthState::signedOut()
{
    static const auto data = std::make_shared<const Data>(Data{AuthStatus::signedOut, std::nullopt, false});
    return AuthState(data);
}

AuthState AuthState::sessionExpired()
{
    static const auto data = std::make_shared<const Data>(Data{AuthStatus::signedOut, std::nullopt, true});
    return AuthState(data);
}

AuthState AuthState::guest()
{
    static const auto data = std::make_shared<const Data>(Data{AuthStatus::guest, std::nullopt, false});
    return AuthState(data);
}

AuthState AuthState::signedIn(User user)
{
    return AuthState(std::make_shared<const Data>(Data{AuthStatus::signedIn, std::move(user), false}));
}
