// Answers go out gzipped when they are long and the client accepts gzip;
// never in any other encoding.
#include "raw_connection.h"
#include "service_fixture.h"

#include <zlib.h>

using namespace pantrix::server;
using namespace pantrix::server::testing;

namespace {

// Returns the unpacked text, or a marker that equals no expected body. Adding 16 to the window
// bits makes zlib accept only a gzip wrapper, so a bare deflate stream fails. The loop cannot hang
// on cut-off input: once inflate can make no progress it returns something other than Z_OK, and
// the missing Z_STREAM_END yields the marker.
std::string gunzipped(const std::string& bytes) {
    z_stream stream{};
    inflateInit2(&stream, 15 + 16);
    std::string out;
    char chunk[16384];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - stream.avail_out);
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? out : "<not gzip>";
}

class AnswerCompression : public ServiceFixture {};

TEST_F(AnswerCompression, LongAnswersAreGzippedForClientsThatAcceptGzip) {
    const auto ann = signUp("ann@example.org");
    const std::string listId = createList(ann)["id"];
    // Forty items make the sync answer long enough to be compressed; the assertion below guards
    // that.
    for (int i = 0; i < 40; ++i) addItem(ann, listId, "Item " + std::to_string(i), "c" + std::to_string(i));
    const auto plain = get("/api/v1/sync", ann).raw;
    ASSERT_GT(plain.size(), 1024u);

    struct Case {
        const char* acceptEncoding;  // null: no header
        std::string path;
        bool gzipped;
    };
    // Gzip is chosen even when the client prefers br, and "*" includes it, but a weight of 0
    // forbids it.
    const std::vector<Case> cases = {
        {"gzip, deflate, br, zstd", "/api/v1/sync", true},
        {"br;q=1.0, gzip;q=0.5", "/api/v1/sync", true},
        {"*", "/api/v1/sync", true},
        {"br, zstd, deflate", "/api/v1/sync", false},
        {"gzip;q=0", "/api/v1/sync", false},
        {nullptr, "/api/v1/sync", false},
        {"gzip", "/api/v1/me", false},  // short answers are not worth it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.acceptEncoding ? c.acceptEncoding : "none");
        // A raw connection shows the header and the body bytes as they were sent, before any
        // client could unpack them.
        RawConnection connection(port);
        std::string head = "Authorization: Bearer " + ann + "\r\n";
        if (c.acceptEncoding) head += std::string("Accept-Encoding: ") + c.acceptEncoding + "\r\n";
        connection.send(rawRequest("GET", c.path, head));
        const auto answer = connection.answer();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        // An absent header is read as an empty string, so one comparison covers both outcomes.
        EXPECT_EQ(answer->headers.count("content-encoding") ? answer->headers.at("content-encoding") : "",
                  c.gzipped ? "gzip" : "");
        const auto body = c.gzipped ? gunzipped(answer->body) : answer->body;
        if (c.path == "/api/v1/sync") {
            EXPECT_EQ(body, plain);
            if (c.gzipped) {
                EXPECT_LT(answer->body.size(), plain.size() / 3);
            }
        } else {
            EXPECT_EQ(Json::parse(body)["email"], "ann@example.org");
        }
    }
}

} // namespace
