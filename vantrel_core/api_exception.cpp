#include "api_exception.h"

#include "vantrel_core/platform/json_read.h"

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

namespace {

// The text under the key; a missing key or any other value gives the
// fallback, so that a malformed error body still reports the failure itself.
QString stringOr(const Json& object, const char* key, const QString& fallback)
{
    const auto value = object.find(key);
    if (value == object.end() || !value->is_string())
        return fallback;
    return json::toQString(value->get<std::string>());
}

} // namespace

ApiException ApiException::fromResponse(int status, const QString& text)
{
    const Json parsed = Json::parse(json::toStd(text), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_object()) {
        const auto error = parsed.find("error");
        if (error != parsed.end() && error->is_object()) {
            return ApiException(status, stringOr(*error, "code", QStringLiteral("error")),
                                stringOr(*error, "message", QStringLiteral("Request failed")));
        }
    }
    return ApiException(status, QStringLiteral("error"), QStringLiteral("Request failed (%1)").arg(status));
}
