#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

/// A failure of a call to the list service, thrown by value. Screens show `message`.
class ApiException : public std::exception {
public:
    ApiException(int statusCode, QString code, QString message);

    /// The HTTP status, or 0 when no answer was received.
    int statusCode;
    /// A machine-readable reason, e.g. "network", "invalid_token".
    QString code;
    /// A sentence meant for the user.
    QString message;

    const char* what() const noexcept override { return m_what.constData(); }

    /// The failure when no answer could be obtained.
    static ApiException network();
    /// The exception for an answer with status 400 or above and its body text.
    /// A "code" or "message" of the error object that is present but not a
    /// string raises `JsonTypeError`.
    static ApiException fromResponse(int status, const QString& text);

private:
    QByteArray m_what;
};
