/*
 * Builds the exception for a failed call from a status and body text, and works out how long a
 * retry header asks to wait. The factories go through the one constructor and leave retryAfter
 * unset.
 */
#include "api_exception.h"

#include "vantrel_core/platform/json_read.h"
#include "vantrel_core/platform/utc_time.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <limits>

// m_what is built from the member message, which is declared earlier and so already set. It stays
// a separate copy: changing message later does not change what().
ApiException::ApiException(int statusCode_, QString code_, QString message_)
    : statusCode(statusCode_)
    , code(std::move(code_))
    , message(std::move(message_))
    , m_what(message.toUtf8())
{
}

ApiException ApiException::network()
{
    return ApiException(0, QStringLiteral("network"), QStringLiteral("Could not reach the server. Check your connection."));
}

ApiException ApiException::fromResponse(int status, const QString& text)
{
    // With exceptions off, a body that is not JSON parses to a discarded value, which is no object
    // and so reaches the generic message below.
    const Json parsed = Json::parse(json::toStd(text), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_object()) {
        const auto error = parsed.find("error");
        if (error != parsed.end() && error->is_object()) {
            // A missing key reads as null, just like an explicit null, so {"error":{"code":"x"}}
            // gives the code "x" with "Request failed".
            const Json code = error->value("code", Json());
            const Json message = error->value("message", Json());
            // A code or message that is not text makes the body another shape:
            // the failure is still reported as one, with the generic message.
            if ((code.is_null() || code.is_string()) && (message.is_null() || message.is_string())) {
                return ApiException(status,
                                    code.is_string() ? json::toQString(code.get<std::string>()) : QStringLiteral("error"),
                                    message.is_string() ? json::toQString(message.get<std::string>())
                                                        : QStringLiteral("Request failed"));
            }
        }
    }
    return ApiException(status, QStringLiteral("error"), QStringLiteral("Request failed (%1)").arg(status));
}

std::optional<std::chrono::seconds> ApiException::parseRetryAfter(const QByteArray& value, UtcTime now)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        bool ok = false;
        const qint64 seconds = text.toLongLong(&ok);
        // More digits than fit mean "a very long time"; the caller caps it.
        return std::chrono::seconds(ok ? seconds : std::numeric_limits<qint64>::max() / 1'000'000);
    }
    // An HTTP date: "Wed, 21 Oct 2015 07:28:00 GMT".
    QDateTime at = QLocale::c().toDateTime(QString::fromLatin1(text), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!at.isValid())
        return std::nullopt;
    // The quoted 'GMT' is only matched as text, so the parsed time is local. Setting the zone
    // keeps the clock reading: 07:28 stays 07:28, now in UTC.
    at.setTimeZone(QTimeZone::utc());
    const auto wait = std::chrono::duration_cast<std::chrono::seconds>(UtcTime::fromDateTime(at) - now);
    return std::max(wait, std::chrono::seconds::zero());
}
