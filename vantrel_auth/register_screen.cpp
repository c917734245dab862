/*
 * Checks the register form and submits it: validate() stores one error text per field and tells
 * the views, and call() passes the entered credentials to the auth controller.
 */
#include "register_screen.h"

#include "vantrel_auth/auth_controller.h"

RegisterErrors validateRegister(const QString& email, const QString& password, const QString& confirm)
{
    RegisterErrors errors;
    if (!email.contains(u'@'))
        errors.email = QStringLiteral("Enter a valid email");
    // size() counts UTF-16 units, so an emoji outside the basic plane counts as two; 7 fails and 8
    // passes.
    if (password.size() < 8)
        errors.password = QStringLiteral("Use at least 8 characters");
    if (confirm != password)
        errors.confirm = QStringLiteral("Passwords do not match");
    return errors;
}

void RegisterForm::setConfirm(const QString& confirm)
{
    if (m_confirm == confirm)
        return;
    m_confirm = confirm;
    emit fieldsChanged();
}

bool RegisterForm::validate()
{
    m_errors = validateRegister(email(), password(), m_confirm);
    emit validationChanged();
    return m_errors.valid();
}

QCoro::Task<> RegisterForm::call(std::shared_ptr<AuthController> auth, QString email, QString password)
{
    co_await auth->registerUser(std::move(email), std::move(password));
}
