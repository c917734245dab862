/*
 * Takes the typed fields through validation and the sign-in call to the start location, or to an
 * error line. The steps are shared, and a concrete form supplies its own validation and call. The
 * busy flag is up during the call and makes submit ignore a second press. The app is held weakly
 * and looked up at each use, since it may be gone.
 */
#include "login_screen.h"

#include "vantrel_auth/auth_controller.h"
#include "vantrel_auth/auth_providers.h"
#include "vantrel_core/api_exception.h"
#include "vantrel_core/platform/provider_container.h"

#include <QCoroCore>
#include <algorithm>
#include <cstdio>

LoginErrors validateLogin(const QString& email, const QString& password)
{
    LoginErrors errors;
    if (email.trimmed().isEmpty())
        errors.email = QStringLiteral("Enter your email");
    if (password.isEmpty())
        errors.password = QStringLiteral("Enter your password");
    return errors;
}

QString signInFailureText(const ApiException& error)
{
    if (error.statusCode != 429)
        return error.message;
    if (!error.retryAfter)
        return QStringLiteral("Too many attempts. Try again later.");
    // A wait of 0 is shown as 1 second.
    const qint64 seconds = std::max<qint64>(1, error.retryAfter->count());
    if (seconds == 1)
        return QStringLiteral("Too many attempts. Try again in 1 second.");
    // Seconds are used up to 119, so the minutes below start at 2 and need no singular.
    if (seconds < 120)
        return QStringLiteral("Too many attempts. Try again in %1 seconds.").arg(seconds);
    // Rounds up, so nobody is sent back too early: 120 gives 179 / 60 = 2 and 121 gives 180 / 60 =
    // 3.
    const qint64 minutes = (seconds + 59) / 60;
    return QStringLiteral("Too many attempts. Try again in %1 minutes.").arg(minutes);
}

SignInForm::SignInForm(QObject* parent) : QObject(parent) {}

SignInForm::~SignInForm() = default;

void SignInForm::setApp(QObject* app)
{
    if (m_app == app)
        return;
    m_app = app;
    emit appChanged();
    if (app)
        appAttached();
}

void SignInForm::setEmail(const QString& email)
{
    if (m_email == email)
        return;
    m_email = email;
    emit fieldsChanged();
}

void SignInForm::setPassword(const QString& password)
{
    if (m_password == password)
        return;
    m_password = password;
    emit fieldsChanged();
}

SignInHost* SignInForm::host() const
{
    // Gives null when no app is set, when it has been destroyed and when it is not a SignInHost.
    return dynamic_cast<SignInHost*>(m_app.data());
}

std::shared_ptr<AuthController> SignInForm::auth() const
{
    SignInHost* app = host();
    return app ? app->container().notifier(authProvider) : nullptr;
}

void SignInForm::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit statusChanged();
}

void SignInForm::submit()
{
    if (m_busy)
        return;
    // Failures other than the service's are passed on: the console is the
    // app's general error handler.
    QCoro::connect(submitTask(), this, [] {});
}

QCoro::Task<> SignInForm::submitTask()
{
    if (!validate())
        co_return;
    auto authController = auth();
    if (!authController)
        co_return;
    // Set directly instead of through setBusy, so that the busy state and the cleared error reach
    // the view in one signal.
    m_busy = true;
    m_error.clear();
    emit statusChanged();

    // The form may be destroyed during the call, so whatever follows the await goes through this
    // pointer.
    QPointer<SignInForm> self(this);
    const QString email = m_email.trimmed();
    const QString password = m_password;
    try {
        co_await call(authController, email, password);
        // The platform has no autofill context to finish here.
        if (self && self->host())
            self->host()->go(QStringLiteral("/"));
    } catch (const ApiException& e) {
        if (self) {
            self->m_error = signInFailureText(e);
            emit self->statusChanged();
        }
    } catch (const std::exception& e) {
        // An unexpected failure goes to the console only; the form becomes usable again with its
        // error line empty.
        if (self)
            self->setBusy(false);
        std::fprintf(stderr, "Sign-in failed unexpectedly: %s\n", e.what());
        co_return;
    }
    // Tested again, because going to another location may have destroyed the form.
    if (self)
        self->setBusy(false);
}

void SignInForm::skip()
{
    if (m_showGuestWarning)
        return;
    m_showGuestWarning = true;
    emit showGuestWarningChanged();
}

void SignInForm::hideGuestWarning()
{
    if (!m_showGuestWarning)
        return;
    m_showGuestWarning = false;
    emit showGuestWarningChanged();
}

void SignInForm::continueAsGuest()
{
    auto authController = auth();
    if (!authController)
        return;
    // The state change notifies its listeners at once, and one of them may remove this form before
    // the next line.
    QPointer<SignInForm> self(this);
    authController->continueAsGuest();
    if (self && host())
        host()->go(QStringLiteral("/"));
}

void SignInForm::go(const QString& location)
{
    if (SignInHost* app = host())
        app->go(location);
}

bool LoginForm::validate()
{
    // Replaced as a whole and announced even when valid, so errors of corrected fields disappear.
    m_errors = validateLogin(email(), password());
    emit validationChanged();
    return m_errors.valid();
}

QCoro::Task<> LoginForm::call(std::shared_ptr<AuthController> auth, QString email, QString password)
{
    co_await auth->login(std::move(email), std::move(password));
}

void LoginForm::appAttached()
{
    // Without this the form would go on following the controller of the former app.
    QObject::disconnect(m_stateConnection);
    if (auto controller = auth())
        m_stateConnection = connect(controller.get(), &AuthController::changed, this, &LoginForm::followState);
    // The session may have ended before the form was attached, and no signal would come for that.
    followState();
}

void LoginForm::followState()
{
    auto controller = auth();
    const bool ended = controller && controller->state().sessionEnded();
    if (ended == m_sessionEnded)
        return;
    m_sessionEnded = ended;
    emit sessionEndedChanged();
}
