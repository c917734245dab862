#pragma once

#include <stdexcept>
#include <string>

namespace pantrix::server {

/// A refusal that reaches the client as {"error": {"code", "message"}} with
/// the given HTTP status. The message is a sentence meant for a person.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, std::string code, std::string message)
        : std::runtime_error(message), status(status), code(std::move(code)),
          message(std::move(message)) {}

    int status;
    std::string code;
    std::string message;
    /// Sent as Retry-After when positive (with a 429 or 503).
    long long retryAfterSeconds = 0;
};

/// A 429: the client should wait that many seconds before trying again.
inline ApiError tooManyRequests(std::string code, std::string message, long long seconds) {
    ApiError error(429, std::move(code), std::move(message));
    error.retryAfterSeconds = seconds < 1 ? 1 : seconds;
    return error;
}

inline ApiError badRequest(std::string message) {
    return ApiError(400, "invalid_request", std::move(message));
}

inline ApiError notFound(std::string code, std::string message) {
    return ApiError(404, std::move(code), std::move(message));
}

inline ApiError versionConflict(std::string message) {
    return ApiError(409, "version_conflict", std::move(message));
}

/// A version-guarded change goes ahead only from the stored version.
inline void requireVersion(long long stored, long long given, const char* refusal) {
    if (stored != given) throw versionConflict(refusal);
}

} // namespace pantrix::server
