#pragma once

#include "vantrel_auth/auth_state.h"

#include <QCoroTask>
#include <QObject>

#include <memory>

class AuthRepository;

/// Owns the process's sign-in state and its operations; nothing else sets the
/// state. `changed` is emitted whenever the state becomes another object.
class AuthController : public QObject {
    Q_OBJECT
public:
    explicit AuthController(std::shared_ptr<AuthRepository> repository, QObject* parent = nullptr);
    ~AuthController() override;

    /// Gives the first state (unknown) and schedules `restoreSession` as a
    /// separate task right after.
    AuthState build();
    AuthState state() const { return m_state; }

    /// Checks the stored session; always ends signed in or signed out.
    QCoro::Task<> restoreSession();
    /// On success the state becomes signed in; a failure (the `ApiException`
    /// or a format error) is passed on and leaves the state unchanged.
    QCoro::Task<> login(QString email, QString password);
    QCoro::Task<> registerUser(QString email, QString password);
    void continueAsGuest();
    /// Ends the session; never fails.
    QCoro::Task<> logout();
    /// The service rejected the token: signed out with the session-ended notice.
    void sessionExpired();

signals:
    void changed();

private:
    void setState(AuthState state);

    std::shared_ptr<AuthRepository> m_repository;
    AuthState m_state = AuthState::unknown();
};
