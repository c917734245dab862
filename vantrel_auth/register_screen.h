#pragma once

#include "vantrel_auth/login_screen.h"

/// The field errors of the register form; empty where a field is valid.
struct RegisterErrors {
    QString email;
    QString password;
    QString confirm;
    bool valid() const { return email.isEmpty() && password.isEmpty() && confirm.isEmpty(); }
};

/// The register form's checks, on the texts as typed: an "@" in the e-mail,
/// at least 8 characters of password, and the same text twice.
RegisterErrors validateRegister(const QString& email, const QString& password, const QString& confirm);

/// The register screen's state.
class RegisterForm : public SignInForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString confirm READ confirm WRITE setConfirm NOTIFY fieldsChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY validationChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY validationChanged)
    Q_PROPERTY(QString confirmError READ confirmError NOTIFY validationChanged)
public:
    using SignInForm::SignInForm;

    QString confirm() const { return m_confirm; }
    void setConfirm(const QString& confirm);
    QString emailError() const { return m_errors.email; }
    QString passwordError() const { return m_errors.password; }
    QString confirmError() const { return m_errors.confirm; }

protected:
    bool validate() override;
    QCoro::Task<> call(std::shared_ptr<AuthController> auth, QString email, QString password) override;

private:
    QString m_confirm;
    RegisterErrors m_errors;
};
