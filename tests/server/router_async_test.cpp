// Routes that answer later: the connection waits without a thread while
// the answer is outstanding, and other requests are served meanwhile.
#include "raw_connection.h"
#include "service_fixture.h"

#include "server/api_error.h"
#include "server/http_handler.h"
#include "server/http_server.h"
#include "server/routes.h"
#include "server/scope.h"
#include "server/service_state.h"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <condition_variable>
#include <mutex>
#include <set>

using namespace pantrix::server;
using namespace pantrix::server::testing;

namespace {

// The service's parts put together by hand, with one handler thread, so that
// a waiting route that held a thread would block every other request.
class LaterRoutes : public ::testing::Test {
protected:
    // Builds the parts in the order they depend on each other: state, router, routes, then the
    // server that passes requests to the router.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "pantrix-later-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory = pattern;
        ServiceConfig config;
        config.databasePath = (directory / "service.db").string();
        config.passwordHashing = PasswordHashing::fastForTests();
        state = std::make_unique<ServiceState>(config);
        router = std::make_unique<Router>(
            *state, RouterExecutors{[this](std::function<void()> job) { boost::asio::post(pool, std::move(job)); },
                                    [this](std::chrono::milliseconds delay, std::function<void()> job) {
                                        // The server does not exist yet when this function is
                                        // stored. It reads the member when it is called, so no
                                        // delayed job may be asked for before the server is
                                        // created below.
                                        server->after(delay, std::move(job));
                                    }});
        addAllRoutes(*router);
        // Stores the Done and returns without answering, which gives the handler thread back. The
        // lock is needed because this runs on the pool while the test's own thread looks at the
        // same vector.
        router->getAsync("/api/v1/later", [this](Call& call, Done done) {
            const std::lock_guard hold(lock);
            waiting.push_back({call.scope.userId, std::move(done)});
            arrived.notify_all();
        });
        // Answers before the handler has returned, the opposite case to the route above.
        router->getAsync("/api/v1/at-once", [](Call&, Done done) { done(Reply::ok({{"now", true}})); });
        // Answers first and fails afterwards, to settle which of the two the client gets.
        router->getAsync("/api/v1/fails", [](Call&, Done done) {
            done(Reply::ok({{"kept", true}}));
            throw ApiError(409, "changed", "It changed meanwhile.");
        });
        server = std::make_unique<HttpServer>(
            HttpServerSettings{},
            [this](HttpRequest request, Respond respond) { router->handle(std::move(request), std::move(respond)); },
            [](const Refusal& r) { return toResponse(Reply::error(r.status, r.code, r.message)); });
        // Port 0 asks the system for a free port, and bind returns the one to connect to.
        port = server->bind("127.0.0.1", 0);
        // run keeps its thread busy until stop is called, so it gets one of its own.
        serving = std::thread([this] { server->run(); });
    }

    // The order matters: the server stops and its thread ends, then the pool finishes its jobs, so
    // nothing uses the parts any more when they go. Stored Done callbacks are dropped while the
    // server and router still exist, and the parts are then destroyed in the reverse order of
    // their creation.
    void TearDown() override {
        server->stop();
        serving.join();
        pool.join();
        waiting.clear();
        server.reset();
        router.reset();
        state.reset();
        std::filesystem::remove_all(directory);
    }

    std::string signUp() {
        RawConnection c(port);
        const std::string body = R"({"email":"ann@example.org","password":"correct horse"})";
        c.send(rawRequest("POST", "/api/v1/auth/register",
                          "Content-Length: " + std::to_string(body.size()) + "\r\n", body));
        const auto answer = c.answer();
        // Gives an empty string when no answer came, which the caller can check before using the
        // token.
        return answer ? Json::parse(answer->body)["token"].get<std::string>() : "";
    }

    // A request left open by the later route, with the user it came from, so that the reply can be
    // made after the handler's Call is gone.
    struct Waiting {
        std::int64_t userId;
        Done done;
    };

    std::filesystem::path directory;
    boost::asio::thread_pool pool{1};
    std::unique_ptr<ServiceState> state;
    std::unique_ptr<Router> router;
    std::unique_ptr<HttpServer> server;
    std::thread serving;
    int port = 0;
    // Guards waiting, which the handler thread fills; arrived is signalled after each entry.
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<Waiting> waiting;
};

TEST_F(LaterRoutes, AWaitingRequestHoldsNoThreadAndIsAnsweredWhenDoneIsCalled) {
    const auto token = signUp();
    ASSERT_FALSE(token.empty());
    const auto auth = "Authorization: Bearer " + token + "\r\n";
    std::vector<std::unique_ptr<RawConnection>> waiters;
    // Twenty requests against one handler thread: if each held the thread, the second would not
    // get in.
    for (int i = 0; i < 20; ++i) {
        waiters.push_back(std::make_unique<RawConnection>(port));
        waiters.back()->send(rawRequest("GET", "/api/v1/later", auth));
    }
    {
        // Goes on only when all twenty are stored, so the request that follows is made while every
        // one of them is still unanswered.
        std::unique_lock hold(lock);
        arrived.wait(hold, [&] { return waiting.size() == 20; });
    }
    // The only handler thread is free: other requests go through.
    RawConnection other(port);
    other.send(rawRequest("GET", "/api/v1/me", auth));
    const auto me = other.answer();
    ASSERT_TRUE(me);
    EXPECT_EQ(me->status, 200);

    // Answered from threads of the test's own, each once; a second call is ignored.
    std::vector<std::thread> answering;
    // No further request goes to this route, so the vector no longer changes and each thread uses
    // an entry of its own.
    for (std::size_t i = 0; i < waiting.size(); ++i)
        answering.emplace_back([&, i] {
            // The index marks which stored callback produced the answer.
            waiting[i].done(Reply::ok({{"index", i}, {"user", waiting[i].userId}}));
            waiting[i].done(Reply::error(500, "twice", "Answered twice."));
        });
    for (auto& t : answering) t.join();
    // Requests may be stored in another order than they were sent, so the test does not ask which
    // connection got which index, only that all are different.
    std::set<std::size_t> indexes;
    for (auto& connection : waiters) {
        const auto answer = connection->answer();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        indexes.insert(Json::parse(answer->body)["index"].get<std::size_t>());
        // The connection carries on with the next request.
        connection->send(rawRequest("GET", "/api/v1/at-once", auth));
        const auto next = connection->answer();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->body, R"({"now":true})");
    }
    // Twenty different indexes over twenty connections mean that no answer was lost or delivered
    // twice.
    EXPECT_EQ(indexes.size(), 20u);
}

TEST_F(LaterRoutes, AHandlerThatFailsAnswersWithItsErrorEvenAfterCallingDone) {
    const auto auth = "Authorization: Bearer " + signUp() + "\r\n";
    RawConnection connection(port);
    connection.send(rawRequest("GET", "/api/v1/fails", auth));
    const auto answer = connection.answer();
    ASSERT_TRUE(answer);
    // The handler had already passed a 200 to done, so that reply must not go out before the
    // handler has returned; otherwise the error could not take its place.
    EXPECT_EQ(answer->status, 409);
    EXPECT_EQ(Json::parse(answer->body)["error"]["code"], "changed");

    // The handler of this route only stores the request, so getting an answer at all shows that a
    // call without a token is refused before it is reached.
    RawConnection anonymous(port);
    anonymous.send(rawRequest("GET", "/api/v1/later", ""));
    const auto refused = anonymous.answer();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
}

} // namespace
