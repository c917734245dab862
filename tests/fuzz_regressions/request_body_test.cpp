// Request bodies the list service once answered with a 500 instead of a 400.
#include "server/api_error.h"
#include "server/validation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using pantrix::server::ApiError;
using pantrix::server::BodyReader;

// Parsing happens in the reader's constructor, so building it is the whole check. Only ApiError is
// caught: any other exception leaves the helper and fails the test.
void expectInvalidJson(const std::string& body)
{
    SCOPED_TRACE(body);
    try {
        BodyReader reader(body);
        FAIL() << "the body was accepted";
    } catch (const ApiError& error) {
        EXPECT_EQ(error.status, 400);
        EXPECT_EQ(error.code, "invalid_json");
    }
}

TEST(RequestBody, NumbersTooLargeForADoubleAreRefusedAsInvalidJson)
{
    // A double ends near 1.8e308. The number sits in an object, alone at the top level and inside
    // a list.
    for (const char* body : {R"({"name":"Milk","version":1e999})", "-1e400", R"({"placement":[2E+5000]})"})
        expectInvalidJson(body);
}

TEST(RequestBody, TheInputTheFuzzerFoundIsRefusedAsInvalidJson)
{
    std::ifstream file(PANTRIX_SOURCE_DIR "/fuzz/regressions/server_bodies/number_too_large_for_a_double",
                       std::ios::binary);
    // Without this a missing file would be read as an empty body.
    ASSERT_TRUE(file);
    expectInvalidJson(std::string(std::istreambuf_iterator<char>(file), {}));
}

} // namespace
