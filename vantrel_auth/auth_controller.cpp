/*
 * Runs the sign-in operations against the repository and publishes their outcome as one state.
 * Each coroutine awaits the repository and then goes through setState, which emits changed. The
 * controller may be destroyed during an await, so the coroutines keep their own pointer to the
 * repository and test a QPointer before they touch the controller again.
 */
#include "auth_controller.h"

#include "vantrel_auth/auth_repository.h"

#include <QPointer>

AuthController::AuthController(std::shared_ptr<AuthRepository> repository, QObject* parent)
    : QObject(parent)
    , m_repository(std::move(repository))
{
}

AuthController::~AuthController() = default;

AuthState AuthController::build()
{
    setState(AuthState::unknown());
    // Queued, so the check starts from the event loop, when the caller already holds the unknown
    // state and has had time to connect to changed. Qt drops the call if the controller is
    // destroyed first.
    QMetaObject::invokeMethod(this, [this] { restoreSession(); }, Qt::QueuedConnection);
    return m_state;
}

QCoro::Task<> AuthController::restoreSession()
{
    QPointer<AuthController> self = this;
    auto repository = m_repository;
    std::optional<User> user;
    try {
        user = co_await repository->restoreSession();
    } catch (...) {
        // Whatever went wrong, start-up must leave the unknown state.
        user.reset();
    }
    if (!self)
        co_return;
    setState(user ? AuthState::signedIn(*user) : AuthState::signedOut());
}

QCoro::Task<> AuthController::login(QString email, QString password)
{
    QPointer<AuthController> self = this;
    auto repository = m_repository;
    User user = co_await repository->login(std::move(email), std::move(password));
    if (self)
        self->setState(AuthState::signedIn(std::move(user)));
}

QCoro::Task<> AuthController::registerUser(QString email, QString password)
{
    QPointer<AuthController> self = this;
    auto repository = m_repository;
    User user = co_await repository->registerUser(std::move(email), std::move(password));
    if (self)
        self->setState(AuthState::signedIn(std::move(user)));
}

void AuthController::continueAsGuest() { setState(AuthState::guest()); }

QCoro::Task<> AuthController::logout()
{
    QPointer<AuthController> self = this;
    auto repository = m_repository;
    try {
        co_await repository->logout();
    } catch (...) {
        // The session is gone on this device whatever the service said.
    }
    if (self)
        self->setState(AuthState::signedOut());
}

void AuthController::sessionExpired() { setState(AuthState::sessionExpired()); }

void AuthController::setState(AuthState state)
{
    if (state.isSameAs(m_state))
        return;
    // Stored before the signal, so that a slot calling state() sees the new state.
    m_state = std::move(state);
    emit changed();
}
