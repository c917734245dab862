// Requests the fuzzer found the service's request reading stuck on.
#include "server/request_reading.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using pantrix::server::ReadLimits;
using pantrix::server::readRequest;

// Bytes that end inside the body (or inside the last chunk): the reading
// stops and says so, rather than loop or trip the parser.
TEST(HttpRequestReading, ABodyCutShortEndsTheReadingAsIncomplete)
{
    std::vector<std::string> found;
    for (const char* name : {"gzip_body_cut_short", "final_chunk_cut_short"}) {
        std::ifstream file(PANTRIX_SOURCE_DIR "/fuzz/regressions/http_requests/" + std::string(name), std::ios::binary);
        ASSERT_TRUE(file) << name;
        found.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    for (const std::string& bytes :
         {found[0], found[1], std::string("POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\n"),
          std::string("POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\n{\"a\""),
          std::string("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n{\"a\"\r\n")}) {
        SCOPED_TRACE(bytes);
        const auto result = readRequest(bytes, ReadLimits{});
        EXPECT_FALSE(result.request);
        EXPECT_TRUE(result.incomplete || result.refusal);
    }
}

} // namespace
