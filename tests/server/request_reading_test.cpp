// How the service reads requests off the wire: bodies past the limit in
// every encoding, compressed bodies, malformed JSON after a valid start.
#include "raw_connection.h"
#include "service_fixture.h"

using namespace pantrix::server;
using namespace pantrix::server::testing;

namespace {

// Holds one signed-up account. The tests write raw bytes to the fixture's port where the encoding
// matters, and use its ordinary send and get to check what the service stored.
class RequestReading : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        ann = signUp("ann@example.org");
    }

    // Ends in CRLF, so that further head lines can be appended directly.
    std::string auth() const { return "Authorization: Bearer " + ann + "\r\n"; }

    std::string ann;
};

// Leaves out the zero-size chunk that ends a chunked body, so the service has to expect more. A
// caller that wants a complete body appends "0\r\n\r\n" itself.
std::string chunked(const std::string& bytes, std::size_t chunk) {
    std::string out;
    char size[32];
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        const auto piece = bytes.substr(at, chunk);
        // Chunk sizes are written in hexadecimal: 307212 bytes cut at 4096 give 75 chunks headed
        // "1000" and a last one headed "c".
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        out += size + piece + "\r\n";
    }
    return out;
}

// Each request announces or carries more than the 256 KB a body may hold,
// and is cut short: the service must answer 413 while the rest is still to
// come, rather than read (or inflate) the whole of it.
TEST_F(RequestReading, BodiesPastTheLimitAreRefusedWhateverTheirEncodingBeforeTheyAreReadWhole) {
    // 300 * 1024 characters plus the 12 around them make 307212 bytes, past the limit of 262144.
    const std::string big = "{\"name\": \"" + std::string(300 * 1024, 'x') + "\"}";
    // 64 MB of JSON that gzip packs into about 64 KB: under the limit as sent.
    const std::string bomb = gzipped("{\"name\": \"" + std::string(64 * 1024 * 1024, 'x') + "\"}");
    // If the compressed form were over the limit too, a 413 would prove nothing about counting the
    // bytes after inflating.
    ASSERT_LT(bomb.size(), 256u * 1024);
    struct Case {
        const char* name;
        std::string request;
    };
    // The first row announces 104857600 bytes but sends only 307212, and the plain chunked rows
    // have no closing chunk, so a service that waited for the end would not answer. The login row
    // shows that the limit also holds where no token is sent. The gzip rows are small on the wire
    // and pass the limit only once inflated.
    const std::vector<Case> cases = {
        {"Content-Length", rawRequest("POST", "/api/v1/lists",
                                      auth() + "Content-Type: application/json\r\n"
                                               "Content-Length: 104857600\r\n",
                                      big)},
        {"chunked", rawRequest("POST", "/api/v1/lists",
                               auth() + "Content-Type: application/json\r\n"
                                        "Transfer-Encoding: chunked\r\n",
                               chunked(big, 4096))},
        {"chunked login without a token",
         rawRequest("POST", "/api/v1/auth/login", "Transfer-Encoding: chunked\r\n", chunked(big, 4096))},
        {"gzip", rawRequest("POST", "/api/v1/lists",
                            auth() + "Content-Type: application/json\r\nContent-Encoding: gzip\r\n"
                                     "Content-Length: " + std::to_string(bomb.size()) + "\r\n",
                            bomb)},
        {"gzip in chunks", rawRequest("POST", "/api/v1/lists",
                                      auth() + "Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n",
                                      chunked(bomb, 8192) + "0\r\n\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(port);
        ASSERT_TRUE(connection.open());
        connection.send(c.request);  // the service may stop reading part-way
        const auto answer = connection.answer();
        ASSERT_TRUE(answer) << "no answer";
        EXPECT_EQ(answer->status, 413);
        EXPECT_EQ(Json::parse(answer->body)["error"]["code"], "body_too_large");
        // The unread rest of a body could not be told from a new request, so the connection must
        // not be used again.
        EXPECT_TRUE(connection.closedByService());
    }
    // No list was created from any of the refused bodies.
    EXPECT_TRUE(get("/api/v1/lists", ann).body.empty());
}

TEST_F(RequestReading, GzipBodiesWithinTheLimitAreReadAndOtherEncodingsAreRefused) {
    // Kept for the cases below, where half of it serves as a damaged stream.
    const auto body = gzipped(R"({"name": "Packed"})");
    RawConnection connection(port);
    connection.send(rawRequest("POST", "/api/v1/lists",
                               auth() + "Content-Encoding: gzip\r\nContent-Length: " +
                                   std::to_string(body.size()) + "\r\n",
                               body));
    const auto created = connection.answer();
    ASSERT_TRUE(created);
    EXPECT_EQ(created->status, 201);
    EXPECT_EQ(Json::parse(created->body)["name"], "Packed");

    struct Case {
        const char* encoding;
        std::string body;
        int status;
        const char* code;
    };
    // An encoding the service does not read gives 415, while a gzip body that cannot be inflated
    // gives 400. The last row is a valid stream cut in half; its Content-Length matches the
    // shortened text, so the service receives all it was promised and the fault shows up while
    // inflating.
    const std::vector<Case> cases = {
        {"br", "\x0b\x02\x80{}\x03", 415, "unsupported_encoding"},
        {"zstd", "(\xb5/\xfd", 415, "unsupported_encoding"},
        {"gzip", "not gzip at all", 400, "bad_request"},
        {"gzip", body.substr(0, body.size() / 2), 400, "bad_request"},
    };
    for (const auto& c : cases) {
        // Two rows share the name gzip, so the size is added to tell them apart.
        SCOPED_TRACE(c.encoding + (" " + std::to_string(c.body.size())));
        RawConnection refused(port);
        refused.send(rawRequest("POST", "/api/v1/lists",
                                auth() + "Content-Encoding: " + c.encoding + "\r\nContent-Length: " +
                                    std::to_string(c.body.size()) + "\r\n",
                                c.body));
        const auto answer = refused.answer();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status);
        EXPECT_EQ(Json::parse(answer->body)["error"]["code"], c.code);
    }
    // The one list is "Packed" from the start of the test; the refused requests added none.
    EXPECT_EQ(get("/api/v1/lists", ann).body.size(), 1u);
}

TEST_F(RequestReading, AnythingButWhiteSpaceAfterTheJsonIsRefusedAsMalformed) {
    // The lengths are given because a string built from the bare literal would stop at the zero
    // byte. The object takes 13 characters, so 14 includes the zero byte and 21 also the seven
    // letters of "garbage". Each text begins with a complete object, so a parser that stopped at
    // its end would accept it.
    const std::vector<std::string> bodies = {
        std::string("{\"name\": \"A\"}\0", 14),
        std::string("{\"name\": \"A\"}\0garbage", 21),
        std::string("{\"name\": \"A\"} x"),
        std::string("{\"name\": \"A\"}{}"),
    };
    for (const auto& body : bodies) {
        const auto answer = send("POST", "/api/v1/lists", body, ann);
        EXPECT_EQ(answer.status, 400) << body.size();
        EXPECT_EQ(answer.code(), "invalid_json") << body.size();
    }
    // Spaces, line ends and tabs may follow the object; this is the one request here that creates
    // a list.
    EXPECT_EQ(send("POST", "/api/v1/lists", "{\"name\": \"A\"} \r\n\t", ann).status, 201);
    EXPECT_EQ(get("/api/v1/lists", ann).body.size(), 1u);
}

TEST_F(RequestReading, HeadersPastTheLimitAreRefused) {
    RawConnection connection(port);
    // The single padding header is 65536 characters long. The rest of the request is valid and
    // carries a token, so the size of the head is what gets it refused.
    connection.send(rawRequest("GET", "/api/v1/me", auth() + "X-Padding: " + std::string(64 * 1024, 'p') + "\r\n"));
    const auto answer = connection.answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 431);
    // The refusal has the same JSON form as other errors, though it concerns the head and not a
    // route.
    EXPECT_EQ(Json::parse(answer->body)["error"]["code"], "headers_too_large");
}

} // namespace
