#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <exception>
#include <optional>

class UtcTime;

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
    /// How long the answer asked the client to wait before trying again
    /// ("Retry-After"), when it said.
    std::optional<std::chrono::seconds> retryAfter;

    const char* what() const noexcept override { return m_what.constData(); }

    /// The failure when no answer could be obtained.
    static ApiException network();
    /// The exception for an answer with status 400 or above and its body text.
    /// A "code" or "message" of the error object that is present but not a
    /// string raises `JsonTypeError`.
    static ApiException fromResponse(int status, const QString& text);
    /// The wait a "Retry-After" value asks for: whole seconds, or an HTTP date
    /// measured from `now` (a date already past asks for none). None when the
    /// value is neither.
    static std::optional<std::chrono::seconds> parseRetryAfter(const QByteArray& value, UtcTime now);

private:
    QByteArray m_what;
};
