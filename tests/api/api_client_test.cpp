/*
 * Exercises ApiClient against a scripted HTTP server on the local machine, checking what goes out
 * on the wire and how answers or their absence come back. Each test scripts responses, starts a
 * call and then awaits a decoded value or captures the exception. Failures fall into two groups:
 * an HTTP error answer keeps its status, while a request without a usable answer becomes the
 * status 0 "network" failure. The fake clock drives the idle limit and the Retry-After dates, so
 * those tests do not wait in real time. A counter in the fixture records how often the client
 * reports an invalid token.
 */
#include "vantrel_core/api_client.h"
#include "vantrel_core/api_config.h"
#include "vantrel_core/platform/memory_credential_store.h"
#include "vantrel_core/token_store.h"

#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/scripted_http_server.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Holds the server, clock, token storage and client shared by the tests. The token store is built
// from the credentials, so credentials must stay declared before tokens. The client comes last and
// is therefore destroyed first, before the counter its callback increments through this.
class ApiClientTest : public ::testing::Test {
protected:
    ApiClientTest()
    {
        client = std::make_unique<ApiClient>(server.url("/api"), tokens, [this] { ++invalidTokenCalls; }, clock);
    }

    // Writes straight into the credential store that the token store wraps, so a client that
    // already exists picks the token up on its next request.
    void signIn(const QString& token) { credentials->setValue(QStringLiteral("pantrix.auth_token"), token); }

    // The ApiException a call fails with; fails the test when it does not.
    ApiException failureOf(QCoro::Task<std::optional<Json>> task)
    {
        // Only ApiException is caught; another exception type escapes and fails the test by
        // itself.
        try {
            awaitTask(std::move(task));
        } catch (const ApiException& e) {
            return e;
        }
        // ADD_FAILURE lets the test continue, so a value must still be returned. Its status of -1
        // matches none of the expected statuses.
        ADD_FAILURE() << "the call did not fail with ApiException";
        return ApiException(-1, {}, {});
    }

    ScriptedHttpServer server;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();
    std::shared_ptr<SecureTokenStore> tokens = std::make_shared<SecureTokenStore>(credentials);
    int invalidTokenCalls = 0;
    std::unique_ptr<ApiClient> client;
};

// The one shape shared by all failures without a usable answer: status 0, since there is no HTTP
// status to report, with a fixed code and message.
void expectNetworkFailure(const ApiException& e)
{
    EXPECT_EQ(e.statusCode, 0);
    EXPECT_EQ(e.code, QStringLiteral("network"));
    EXPECT_EQ(e.message, QStringLiteral("Could not reach the server. Check your connection."));
}

} // namespace

TEST_F(ApiClientTest, RequestsCarryMethodPathHeadersAndBody)
{
    struct Case {
        const char* name;
        std::function<QCoro::Task<std::optional<Json>>(ApiClient&)> call;
        QByteArray method;
        QByteArray target;
        std::optional<QByteArray> body; // none: no body and no Content-Type
    };
    // The bodies are compared byte by byte. "name" stays ahead of "a", so keys keep the order they
    // were written in, and the é goes out as the UTF-8 bytes C3 A9 rather than as an escape. A
    // post without a body still sends "{}" and therefore a Content-Type, unlike get and delete.
    const Case cases[] = {
        {"get", [](ApiClient& c) { return c.get("/v1/sync?version=3"); }, "GET", "/api/v1/sync?version=3", {}},
        {"post without body", [](ApiClient& c) { return c.post("/v1/auth/logout"); }, "POST", "/api/v1/auth/logout",
         QByteArray("{}")},
        {"post", [](ApiClient& c) { return c.post("/v1/lists", Json{{"name", "Caf\u00e9"}, {"a", 1}}); }, "POST",
         "/api/v1/lists", QByteArray("{\"name\":\"Caf\xc3\xa9\",\"a\":1}")},
        {"patch", [](ApiClient& c) { return c.patch("/v1/lists/4", Json{{"name", "x"}, {"version", 2}}); }, "PATCH",
         "/api/v1/lists/4", QByteArray(R"({"name":"x","version":2})")},
        {"delete", [](ApiClient& c) { return c.del("/v1/lists/4?version=2"); }, "DELETE", "/api/v1/lists/4?version=2",
         {}},
    };
    // Signed out must come first: signIn stores the token for the rest of the test, and nothing
    // removes it between rounds.
    for (bool signedIn : {false, true}) {
        if (signedIn)
            signIn(QStringLiteral("tok-123"));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (signedIn ? " signed in" : " signed out"));
            server.enqueue(ScriptedResponse::empty(204));
            awaitTask(c.call(*client));
            // The server keeps recorded requests across cases, so the newest one belongs to the
            // call just awaited.
            const RecordedRequest& r = server.requests().last();
            EXPECT_EQ(r.method, c.method);
            EXPECT_EQ(r.target, c.target);
            EXPECT_EQ(r.header("Accept"), QByteArray("application/json"));
            if (signedIn)
                EXPECT_EQ(r.header("Authorization"), QByteArray("Bearer tok-123"));
            else
                EXPECT_EQ(r.header("Authorization"), std::nullopt);
            if (c.body) {
                EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json"));
                EXPECT_EQ(r.body, *c.body);
            } else {
                EXPECT_EQ(r.header("Content-Type"), std::nullopt);
                EXPECT_TRUE(r.body.isEmpty());
            }
        }
    }
}

TEST_F(ApiClientTest, DecodesAnswersWithTheirCharset)
{
    struct Case {
        const char* name;
        ScriptedResponse response;
        // No value means the answer had no body, which is distinct from a body holding JSON null.
        std::optional<Json> expected;
    };
    // The same é arrives in several encodings. As ISO-8859-1 it is the single byte E9. As UTF-16LE
    // each of the three characters takes two bytes, so the array is given its length of 6
    // explicitly; otherwise it would end at the first zero byte. The bytes C3 A9 read as é under
    // the JSON default, but as the two characters Ã and © for text/plain without a charset.
    const Case cases[] = {
        {"object", ScriptedResponse::json(200, R"({"b":1,"a":[true,null]})"), Json::parse(R"({"b":1,"a":[true,null]})")},
        {"array", ScriptedResponse::json(201, "[1,2]"), Json::array({1, 2})},
        {"string", ScriptedResponse::json(200, "\"x\""), Json("x")},
        {"number", ScriptedResponse::json(200, "42"), Json(42)},
        {"boolean", ScriptedResponse::json(200, "false"), Json(false)},
        {"empty 204", ScriptedResponse::empty(204), std::nullopt},
        {"empty 200", ScriptedResponse::json(200, ""), std::nullopt},
        {"UTF-8 by default for JSON", ScriptedResponse::json(200, "\"\xc3\xa9\""), Json("\u00e9")},
        {"named charset", ScriptedResponse::raw(200, "application/json; charset=ISO-8859-1", "\"\xe9\""),
         Json("\u00e9")},
        {"quoted UTF-16 charset", ScriptedResponse::raw(200, "application/json; charset=\"utf-16le\"",
                                                         QByteArray("\"\0\xe9\0\"\0", 6)),
         Json("\u00e9")},
        {"ISO-8859-1 without charset for other types", ScriptedResponse::raw(200, "text/plain", "\"\xc3\xa9\""),
         Json("\u00c3\u00a9")},
        {"unknown charset falls back", ScriptedResponse::raw(200, "application/json; charset=x-nonsense",
                                                              "\"\xc3\xa9\""),
         Json("\u00e9")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.enqueue(c.response);
        EXPECT_EQ(awaitTask(client->get("/v1/x")), c.expected);
    }
}

TEST_F(ApiClientTest, ErrorAnswersBecomeApiExceptions)
{
    struct Case {
        const char* name;
        ScriptedResponse response;
        int status;
        const char* code;
        const char* message;
    };
    // Two fallback messages are told apart. When the body has an error object without a message,
    // or with a null one, the text is "Request failed". When there is no error object at all, the
    // status is added, as in "Request failed (502)". The E9 byte sits in an ordinary literal
    // between two raw ones because escapes are not interpreted inside a raw string.
    const Case cases[] = {
        {"service error body", ScriptedResponse::json(404, R"({"error":{"code":"not_found","message":"No such list"}})"),
         404, "not_found", "No such list"},
        {"code without message", ScriptedResponse::json(409, R"({"error":{"code":"conflict"}})"), 409, "conflict",
         "Request failed"},
        {"null code and message", ScriptedResponse::json(400, R"({"error":{"code":null,"message":null}})"), 400,
         "error", "Request failed"},
        {"HTML page", ScriptedResponse::raw(502, "text/html", "<html><body>Bad gateway</body></html>"), 502, "error",
         "Request failed (502)"},
        {"empty body", ScriptedResponse::empty(500), 500, "error", "Request failed (500)"},
        {"error that is not an object", ScriptedResponse::json(400, R"({"error":"bad"})"), 400, "error",
         "Request failed (400)"},
        {"JSON of another shape", ScriptedResponse::json(403, "[1]"), 403, "error", "Request failed (403)"},
        {"message in ISO-8859-1 without charset",
         ScriptedResponse::raw(400, "text/plain", R"({"error":{"code":"x","message":"caf)" "\xe9" R"("}})"), 400, "x",
         "caf\u00e9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.enqueue(c.response);
        const ApiException e = failureOf(client->post("/v1/lists", Json{{"name", "x"}}));
        EXPECT_EQ(e.statusCode, c.status);
        EXPECT_EQ(e.code, QString::fromUtf8(c.code));
        EXPECT_EQ(e.message, QString::fromUtf8(c.message));
    }
    // None of the answers above carried the code invalid_token, so the session callback must not
    // have run.
    EXPECT_EQ(invalidTokenCalls, 0);
}

// A proxy in front of the service (or the service) may ask to be left alone for
// a while; the failure tells how long, in seconds or until an HTTP date.
TEST_F(ApiClientTest, RetryAfterTellsHowLongToWait)
{
    struct Case {
        const char* name;
        int status;
        QByteArray retryAfter; // empty: no header
        // No value means that no usable wait was given, while 0s means the server named a moment
        // that has already passed.
        std::optional<std::chrono::seconds> wait;
    };
    // The test clock stands at Thu, 01 Jan 2026 00:00:00 GMT.
    const Case cases[] = {
        {"seconds", 429, "120", 120s},
        {"seconds with blanks", 503, " 7 ", 7s},
        {"HTTP date", 429, "Thu, 01 Jan 2026 00:05:00 GMT", 300s},
        {"HTTP date already past", 503, "Wed, 31 Dec 2025 23:00:00 GMT", 0s},
        {"neither", 429, "soon", std::nullopt},
        {"negative", 429, "-5", std::nullopt},
        {"no header", 429, {}, std::nullopt},
    };
    // With the clock at midnight, the date five minutes later gives 300 seconds. The date an hour
    // earlier gives 0 seconds rather than a negative wait, whereas a literal "-5" is not accepted
    // as a number of seconds and gives none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedResponse response = ScriptedResponse::raw(c.status, "text/html", "<html>Too many requests</html>");
        if (!c.retryAfter.isEmpty())
            response.headers.append({"Retry-After", c.retryAfter});
        server.enqueue(response);
        const ApiException e = failureOf(client->get("/v1/lists"));
        EXPECT_EQ(e.statusCode, c.status);
        EXPECT_EQ(e.retryAfter, c.wait);
    }
}

// Two things must happen for this answer: the callback runs once, and the caller still receives
// the exception with the server's own message. Status 401 alone is not enough, since the code in
// the body decides.
TEST_F(ApiClientTest, InvalidTokenEndsTheSessionAndStillFails)
{
    signIn(QStringLiteral("old"));
    server.enqueue(ScriptedResponse::json(401, R"({"error":{"code":"invalid_token","message":"Please sign in again"}})"));
    const ApiException e = failureOf(client->get("/v1/lists"));
    EXPECT_EQ(e.statusCode, 401);
    EXPECT_EQ(e.code, QStringLiteral("invalid_token"));
    EXPECT_EQ(e.message, QStringLiteral("Please sign in again"));
    EXPECT_EQ(invalidTokenCalls, 1);

    // Another 401 does not end the session.
    server.enqueue(ScriptedResponse::json(401, R"({"error":{"code":"unauthorized","message":"No"}})"));
    EXPECT_EQ(failureOf(client->get("/v1/lists")).statusCode, 401);
    EXPECT_EQ(invalidTokenCalls, 1);
}

TEST_F(ApiClientTest, MalformedAnswersRaiseTheirOwnErrors)
{
    // A successful status with a broken body surfaces as the JSON library's parse_error, not as an
    // ApiException.
    server.enqueue(ScriptedResponse::json(200, "{not json"));
    EXPECT_THROW(awaitTask(client->get("/v1/lists")), nlohmann::json::parse_error);

    // An error body whose code or message is not text is still the failure it reports.
    server.enqueue(ScriptedResponse::json(400, R"({"error":{"code":7,"message":"x"}})"));
    EXPECT_EQ(failureOf(client->get("/v1/lists")).message, "Request failed (400)");

    // One field of the wrong type discards the whole error object: the code "x" is valid text
    // here, yet the result is the generic "error". A null field, in contrast, only falls back for
    // itself.
    server.enqueue(ScriptedResponse::json(400, R"({"error":{"code":"x","message":["x"]}})"));
    EXPECT_EQ(failureOf(client->get("/v1/lists")).code, "error");
}

TEST_F(ApiClientTest, NoAnswerIsTheNetworkFailure)
{
    struct Case {
        const char* name;
        ScriptedResponse response;
    };
    const Case cases[] = {
        {"connection closed without an answer", ScriptedResponse::drop()},
        {"connection closed in the middle of the body", ScriptedResponse::truncate(200, R"({"a":"0123456789"})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Qt resends a request once when the connection closes before an answer.
        server.setHandler([&](const RecordedRequest&) { return c.response; });
        expectNetworkFailure(failureOf(client->get("/v1/lists")));
    }

    // TLS with a peer that does not speak it.
    ApiClient tls(QStringLiteral("https://127.0.0.1:%1/api").arg(server.port()), tokens, {}, clock);
    expectNetworkFailure(failureOf(tls.get("/v1/lists")));

    // Nobody listening.
    const QString closedUrl = server.url("/api");
    server.close();
    ApiClient refused(closedUrl, tokens, {}, clock);
    expectNetworkFailure(failureOf(refused.get("/v1/lists")));
}

TEST_F(ApiClientTest, SilentConnectionFailsAfterTheIdleLimit)
{
    server.enqueue(ScriptedResponse::hang());
    auto call = client->get("/v1/sync");
    ASSERT_TRUE(server.waitForRequests(1));
    // Lets pending events run on the client's side, so that its idle timer is registered with the
    // fake clock before the delay is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(clock->nextDelay(), ApiClient::defaultIdleTimeout);
    // The two steps bracket the limit: after 29 seconds the call is still pending, and at 30 it
    // has failed.
    clock->advance(29s);
    EXPECT_FALSE(call.isReady());
    clock->advance(1s);
    // The task is moved because QCoro tasks cannot be copied; call must not be used afterwards.
    expectNetworkFailure(failureOf(std::move(call)));
}

TEST_F(ApiClientTest, AHeldRequestEndsWhenItsCallerLetsGo)
{
    // Both requests are left hanging, so neither can finish through an answer. Whatever ends the
    // first one must come from its owner being destroyed.
    server.enqueue(ScriptedResponse::hang());
    server.enqueue(ScriptedResponse::hang());
    auto owner = std::make_unique<QObject>();
    auto held = client->get("/v1/sync/wait?version=3", owner.get());
    auto other = client->get("/v1/sync");
    ASSERT_TRUE(server.waitForRequests(2));
    QCoreApplication::processEvents();
    EXPECT_FALSE(held.isReady());

    owner.reset();
    expectNetworkFailure(failureOf(std::move(held)));
    EXPECT_FALSE(other.isReady()); // only the request given the owner ends

    // An owner already gone ends the request at once.
    auto gone = std::make_unique<QObject>();
    const QObject* dangling = gone.get();
    // The owner is still alive when get is called and is destroyed before the task is awaited. No
    // wait for the server comes in between, so this covers a request that ends right after its
    // start.
    auto late = client->get("/v1/sync/wait?version=3", dangling);
    gone.reset();
    expectNetworkFailure(failureOf(std::move(late)));
}

TEST_F(ApiClientTest, PlainHttpOnlyToLoopbackHosts)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://lists.example.com/api", true}, {"http://127.0.0.1:8080/api", true},
        {"http://127.3.4.5/api", true},          {"http://localhost:8080/api", true},
        {"http://[::1]:8080/api", true},         {"http://lists.example.com/api", false},
        {"http://10.0.0.2/api", false},          {"ftp://127.0.0.1/api", false},
        {"/api", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isAllowedServiceUrl(QUrl(QString::fromUtf8(c.url))), c.allowed) << c.url;

    // A token is stored so that the refused request would have had one to send. The refusal looks
    // to the caller like an ordinary network failure.
    signIn(QStringLiteral("secret"));
    ApiClient insecure(QStringLiteral("http://lists.example.com/api"), tokens, {}, clock);
    expectNetworkFailure(failureOf(insecure.get("/v1/lists")));
}

TEST_F(ApiClientTest, OverlappingRequestsAndAClientThatGoesAway)
{
    // Echoes the target as a JSON string, which lets each answer be matched to its request
    // whatever order they finish in.
    server.setHandler([](const RecordedRequest& r) {
        ScriptedResponse answer = ScriptedResponse::json(200, "\"" + r.target + "\"");
        if (r.target.endsWith("/slow"))
            answer.delay = 50ms;
        return answer;
    });
    auto slow = client->get("/slow");
    auto fast = client->get("/fast");
    // The slow request was started first, yet the fast one is awaited first, so requests must not
    // queue behind one another.
    EXPECT_EQ(awaitTask(std::move(fast)), Json("/api/fast"));
    // Destroys the client while the slow request is still waiting for its delayed answer. The call
    // must finish with its result all the same, so a running request cannot depend on the client
    // object staying alive.
    client.reset();
    EXPECT_EQ(awaitTask(std::move(slow)), Json("/api/slow"));
}

TEST_F(ApiClientTest, RedirectsAreFollowedOnlyWithinTheOrigin)
{
    signIn(QStringLiteral("secret"));
    ScriptedResponse sameOrigin = ScriptedResponse::empty(307);
    sameOrigin.headers.append({"Location", server.url("/api/v1/moved").toUtf8()});
    server.enqueue(sameOrigin);
    server.enqueue(ScriptedResponse::json(200, "1"));
    EXPECT_EQ(awaitTask(client->get("/v1/lists")), Json(1));
    // One call makes two requests, the redirected one and the one to the new location.
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[1].target, "/api/v1/moved");

    // "localhost" is the same server under another origin: the token must not go there.
    ScriptedResponse otherOrigin = ScriptedResponse::empty(302);
    otherOrigin.headers.append({"Location", QStringLiteral("http://localhost:%1/api/v1/moved").arg(server.port()).toUtf8()});
    server.enqueue(otherOrigin);
    expectNetworkFailure(failureOf(client->get("/v1/lists")));
    // Two requests came from the first call and one from the second. A fourth would mean the
    // redirect had been followed, because "localhost" leads to this same server and would have
    // been recorded here.
    EXPECT_EQ(server.requests().size(), 3);
}
