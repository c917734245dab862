#pragma once

#include "server/http_message.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pantrix::server {

/// What a request may hold. The body limit counts the bytes after the
/// transfer encoding (chunks) and after the content encoding (gzip) alike.
struct ReadLimits {
    std::size_t headerBytes = 16 * 1024;
    std::size_t bodyBytes = 256 * 1024;
};

/// A request refused before it reached a route.
struct Refusal {
    int status;
    std::string code;
    std::string message;
};

Refusal bodyTooLarge();
Refusal headersTooLarge();
Refusal unreadableRequest();

/// A Content-Encoding the service cannot read (anything but identity, gzip
/// and deflate), refused before the body is read.
std::optional<Refusal> checkContentEncoding(std::string_view encoding);

/// Inflates a gzip or deflate body; a body that would grow past the limit is
/// refused as soon as it does, without inflating the rest.
std::optional<Refusal> decodeBody(std::string_view encoding, std::string& body, std::size_t limit);

/// Splits the target into the decoded path and query parameters; none when
/// the target is not a path.
bool splitTarget(std::string_view target, HttpRequest& request);

/// Whether the Accept-Encoding header admits gzip.
bool acceptsGzip(std::string_view acceptEncoding);

/// gzip at a fast level.
std::string gzipCompress(std::string_view data);

/// Reads one request from the bytes as the server reads it from a
/// connection: the request or the refusal it gets. For the fuzz target and
/// the tests of the reading rules.
struct ReadResult {
    std::optional<HttpRequest> request;
    std::optional<Refusal> refusal;
    /// The request was incomplete when the bytes ended.
    bool incomplete = false;
};
ReadResult readRequest(std::string_view bytes, const ReadLimits& limits);

} // namespace pantrix::server
