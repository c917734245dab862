#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "vantrel_auth/sign_in_host.h"

class AuthController;

/// The field errors of the login form; empty where a field is valid.
struct LoginErrors {
    QString email;
    QString password;
    bool valid() const { return email.isEmpty() && password.isEmpty(); }
};

/// The login form's checks: the e-mail is trimmed first, the password is not.
LoginErrors validateLogin(const QString& email, const QString& password);

class ApiException;
/// The error line of a refused sign-in: the service's message, or for too
/// many attempts (429) how long to wait, from its "Retry-After".
QString signInFailureText(const ApiException& error);

/// What the login and register screens share: the busy state, the error line,
/// the guest warning, and the submission.
class SignInForm : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    /// The app showing the form: a QObject that is a SignInHost.
    Q_PROPERTY(QObject* app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY statusChanged)
    Q_PROPERTY(QString error READ error NOTIFY statusChanged)
    Q_PROPERTY(bool showGuestWarning READ showGuestWarning NOTIFY showGuestWarningChanged)
public:
    explicit SignInForm(QObject* parent = nullptr);
    ~SignInForm() override;

    QObject* app() const { return m_app; }
    void setApp(QObject* app);
    QString email() const { return m_email; }
    void setEmail(const QString& email);
    QString password() const { return m_password; }
    void setPassword(const QString& password);
    bool busy() const { return m_busy; }
    /// The message of the last failed submission; empty when there is none.
    QString error() const { return m_error; }
    bool showGuestWarning() const { return m_showGuestWarning; }

    /// Validates all fields and, when they are valid, signs in (or registers).
    Q_INVOKABLE void submit();
    /// Shows the guest warning in place of the form.
    Q_INVOKABLE void skip();
    /// Back to the form, its fields as they were.
    Q_INVOKABLE void hideGuestWarning();
    /// Guest mode, then the lists.
    Q_INVOKABLE void continueAsGuest();
    Q_INVOKABLE void go(const QString& location);

    /// The submission; completes when the screen has taken its result.
    QCoro::Task<> submitTask();

signals:
    void appChanged();
    void fieldsChanged();
    void statusChanged();
    void showGuestWarningChanged();
    void validationChanged();

protected:
    /// Checks every field and shows each field's error; true when all are valid.
    virtual bool validate() = 0;
    /// The call to the sign-in state: `login` or `register`.
    virtual QCoro::Task<> call(std::shared_ptr<AuthController> auth, QString email, QString password) = 0;
    std::shared_ptr<AuthController> auth() const;
    virtual void appAttached() {}

private:
    void setBusy(bool busy);

    /// The app as a SignInHost, while it lives.
    SignInHost* host() const;

    QPointer<QObject> m_app;
    QString m_email;
    QString m_password;
    bool m_busy = false;
    QString m_error;
    bool m_showGuestWarning = false;
};

/// The login screen's state.
class LoginForm : public SignInForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString emailError READ emailError NOTIFY validationChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY validationChanged)
    Q_PROPERTY(bool sessionEnded READ sessionEnded NOTIFY sessionEndedChanged)
public:
    using SignInForm::SignInForm;

    QString emailError() const { return m_errors.email; }
    QString passwordError() const { return m_errors.password; }
    /// Follows the sign-in state live: the session ended during use.
    bool sessionEnded() const { return m_sessionEnded; }

signals:
    void sessionEndedChanged();

protected:
    bool validate() override;
    QCoro::Task<> call(std::shared_ptr<AuthController> auth, QString email, QString password) override;
    void appAttached() override;

private:
    void followState();

    LoginErrors m_errors;
    bool m_sessionEnded = false;
    QMetaObject::Connection m_stateConnection;
};
