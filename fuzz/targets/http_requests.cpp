// The list service's reading of requests off the wire: request line,
// headers, chunked bodies, gzip and deflate bodies, the query. Whatever the
// bytes, reading gives a request or a refusal; a body never grows past the
// limit, and nothing throws.
#include "server/request_reading.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pantrix::server::ReadLimits limits;
    limits.headerBytes = 4096;
    limits.bodyBytes = 64 * 1024;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto result = pantrix::server::readRequest(bytes, limits);
    if (result.request) {
        const auto& request = *result.request;
        if (request.body.size() > limits.bodyBytes) {
            std::fprintf(stderr, "body of %zu bytes passed the limit\n", request.body.size());
            std::abort();
        }
        (void)request.has_param("version");
        (void)request.get_param_value("version");
        (void)request.get_header_value("Authorization");
        (void)pantrix::server::acceptsGzip(request.get_header_value("Accept-Encoding"));
    }
    if (result.refusal && result.refusal->status < 400) std::abort();
    return 0;
}
