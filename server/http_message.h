#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pantrix::server {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

/// One request as the handlers see it: the path and query decoded, the body
/// decoded from its transfer and content encodings.
struct HttpRequest {
    std::string method;
    /// Percent-decoded, without the query.
    std::string path;
    HeaderList headers;
    /// Query parameters, percent-decoded, in the order given.
    HeaderList params;
    std::string body;
    std::string remote_addr;
    /// The whole path and the groups of the route's pattern that matched it.
    std::vector<std::string> matches;

    bool has_header(std::string_view name) const;
    /// The first value of the header (names ignore case), or empty.
    std::string get_header_value(std::string_view name) const;
    bool has_param(std::string_view name) const;
    std::string get_param_value(std::string_view name) const;
};

/// One answer. The body goes out as given; the server adds the length,
/// the connection headers and, when it pays, gzip.
struct HttpResponse {
    int status = 200;
    HeaderList headers;
    std::string body;
};

} // namespace pantrix::server
