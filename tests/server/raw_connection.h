#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace pantrix::server::testing {

/// An answer read off a raw connection: status, headers (names lowered) and
/// the body exactly as sent.
struct RawAnswer {
    int status = 0;
    std::map<std::string, std::string> headers;
    std::string body;
};

/// A plain TCP connection to the service on loopback, for requests that no
/// HTTP client library would send: cut short, trickled, oddly encoded.
class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool open() const { return fd >= 0; }
    /// Sends everything; false when the service closed or reset the connection.
    bool send(const std::string& bytes);
    /// Reads one answer, waiting at most that long; none when the connection
    /// closed or the time ran out first.
    std::optional<RawAnswer> answer(std::chrono::milliseconds patience = std::chrono::seconds(20));
    /// Whether the service closed the connection (waiting at most that long).
    bool closedByService(std::chrono::milliseconds patience = std::chrono::seconds(20));

private:
    bool fill(std::chrono::steady_clock::time_point until);
    int fd = -1;
    std::string pending;
};

/// A request with the given head lines (each ending in CRLF) and body.
std::string rawRequest(const std::string& method, const std::string& path, const std::string& headLines,
                       const std::string& body = {});

/// gzip of the bytes, as a client would send a compressed body.
std::string gzipped(const std::string& bytes);

} // namespace pantrix::server::testing
