// Requests the fuzzer found the service's request reading stuck on.
#include "server/request_reading.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using pantrix::server::ReadLimits;
using pantrix::server::readRequest;

// Bytes that end inside the body: the reading stops and says so.
TEST(HttpRequestReading, ABodyCutShortEndsTheReadingAsIncomplete)
{
    std::ifstream file(PANTRIX_SOURCE_DIR "/fuzz/regressions/http_requests/gzip_body_cut_short", std::ios::binary);
    ASSERT_TRUE(file);
    const std::string found(std::istreambuf_iterator<char>(file), {});
    for (const std::string& bytes :
         {found, std::string("POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\n"),
          std::string("POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\n{\"a\""),
          std::string("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n{\"a\"\r\n")}) {
        SCOPED_TRACE(bytes);
        const auto result = readRequest(bytes, ReadLimits{});
        EXPECT_FALSE(result.request);
        EXPECT_TRUE(result.incomplete || result.refusal);
    }
}

} // namespace
