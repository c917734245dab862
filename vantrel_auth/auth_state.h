#pragma once

#include "vantrel_auth/user.h"

#include <memory>
#include <optional>

enum class AuthStatus {
    unknown, ///< start-up: the stored session has not been checked yet
    signedOut, ///< nobody is signed in and guest mode was not chosen
    guest, ///< working without an account
    signedIn, ///< a user is signed in
};

/// The sign-in state: an immutable object. It has no value equality: a change
/// is a switch to another object (`isSameAs`), so every sign-in is a change,
/// while setting the fixed state that is already current is none.
class AuthState {
public:
    /// The unknown state.
    AuthState() : AuthState(unknown()) {}

    AuthStatus status() const { return d->status; }
    /// Present exactly when signed in.
    const std::optional<User>& user() const { return d->user; }
    /// True only after the service rejected the token during use.
    bool sessionEnded() const { return d->sessionEnded; }

    bool isSameAs(const AuthState& other) const { return d == other.d; }

    // The fixed shared states.
    static AuthState unknown();
    static AuthState signedOut();
    static AuthState sessionExpired(); ///< signed out, `sessionEnded` true
    static AuthState guest();
    /// A fresh signed-in state.
    static AuthState signedIn(User user);

private:
    struct Data {
        AuthStatus status;
        std::optional<User> user;
        bool sessionEnded;
    };
    explicit AuthState(std::shared_ptr<const Data> data) : d(std::move(data)) {}
    std::shared_ptr<const Data> d;
};
