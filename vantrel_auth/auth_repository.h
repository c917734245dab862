#pragma once

#include "vantrel_auth/user.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class ApiClient;
class Clock;
class TokenStore;
class UserCache;

/// Sign-in calls of the account service and the session they leave behind
/// (the token in the token store, the user in the user cache). No state of its own.
class AuthRepository {
public:
    /// How long start-up waits for the service to confirm a stored session.
    static constexpr std::chrono::milliseconds restoreTimeout{5'000};

    /// `clock` drives the restoration limit (the system clock when none is given).
    AuthRepository(std::shared_ptr<ApiClient> api, std::shared_ptr<TokenStore> tokens,
                   std::shared_ptr<UserCache> userCache, std::shared_ptr<Clock> clock = nullptr);

    /// Fails with the client's `ApiException`, or `JsonTypeError` for an answer
    /// without a string "token" or a valid "user" (a valid token is stored first).
    QCoro::Task<User> login(QString email, QString password);
    /// Creates the account and signs in (`register` is a keyword).
    QCoro::Task<User> registerUser(QString email, QString password);
    /// Tells the service, then removes the token and the cached user whatever
    /// the answer; a failed call is passed on after that.
    QCoro::Task<> logout();
    /// The user of the stored session: confirmed by the service, or the cached
    /// user when the service cannot say within the limit. Never fails for
    /// service errors; a 401 ends the stored session.
    QCoro::Task<std::optional<User>> restoreSession();

    std::shared_ptr<ApiClient> api() const { return m_api; }

private:
    QCoro::Task<User> signIn(QString path, QString email, QString password);

    std::shared_ptr<ApiClient> m_api;
    std::shared_ptr<TokenStore> m_tokens;
    std::shared_ptr<UserCache> m_userCache;
    std::shared_ptr<Clock> m_clock;
};
