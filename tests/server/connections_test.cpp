// Many connections at once: slow and idle ones cost the service no thread,
// so ordinary clients next to them are still served.
#include "raw_connection.h"
#include "service_fixture.h"

#include <httplib.h>

#include <condition_variable>
#include <mutex>

using namespace pantrix::server;
using namespace pantrix::server::testing;

namespace {

class Connections : public ServiceFixture {
protected:
    void configure(ServiceConfig& config) override {
        // Long enough that no trickling connection is dropped during a test.
        config.headerTimeout = std::chrono::minutes(5);
        config.bodyTimeout = std::chrono::minutes(5);
    }
};

// 100 connections send a request a byte a second, and never finish it
// during the test; while every one of them is open, an
// ordinary client signs up, creates a list and syncs.
TEST_F(Connections, AnOrdinaryClientIsServedWhileAHundredConnectionsTrickleBytes) {
    const std::string slowRequest = rawRequest(
        "GET", "/api/v1/me", "X-Slow: " + std::string(1000, 's') + "\r\n");
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 100; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port));
        ASSERT_TRUE(slow.back()->open());
    }
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    std::size_t rounds = 0;
    std::thread trickle([&] {
        for (std::size_t at = 0; at < slowRequest.size(); ++at) {
            for (auto& connection : slow) connection->send(slowRequest.substr(at, 1));
            std::unique_lock hold(lock);
            ++rounds;
            changed.notify_all();
            if (changed.wait_for(hold, std::chrono::seconds(1), [&] { return done; })) return;
        }
    });
    {
        std::unique_lock hold(lock);
        changed.wait(hold, [&] { return rounds >= 2; });
    }

    const auto token = signUp("ann@example.org");
    const std::string listId = createList(token)["id"];
    addItem(token, listId, "Milk", "c1");
    EXPECT_EQ(sync(token)["items"].size(), 1u);
    {
        const std::lock_guard hold(lock);
        EXPECT_LT(rounds, slowRequest.size()) << "the slow requests were sent whole before the client was served";
        done = true;
    }
    changed.notify_all();
    trickle.join();
    EXPECT_GE(service->openConnections(), 100u);
}

// 100 clients on keep-alive connections each repeat requests until every
// one of them has had an answer: a service with fewer threads than
// connections would serve some and leave the rest waiting for good.
TEST_F(Connections, AHundredConcurrentClientsAreAllServed) {
    const auto token = signUp("ann@example.org");
    const std::string listId = createList(token)["id"];
    constexpr int clients = 100;
    std::vector<int> answered(clients, 0);
    std::vector<std::thread> threads;
    std::atomic<int> served{0};
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(std::chrono::seconds(30));
            client.set_keep_alive(true);
            const httplib::Headers auth{{"Authorization", "Bearer " + token}};
            for (int r = 0;; ++r) {
                const auto answer = r % 2 ? client.Get("/api/v1/sync", auth)
                                          : client.Get("/api/v1/lists/" + listId + "/items", auth);
                if (!answer || answer->status != 200) break;
                if (answered[static_cast<std::size_t>(i)]++ == 0) ++served;
                if (served == clients) break;
            }
        });
    }
    for (auto& t : threads) t.join();
    for (int i = 0; i < clients; ++i) EXPECT_GT(answered[static_cast<std::size_t>(i)], 0) << "client " << i;
}

class ShortDeadlines : public ServiceFixture {
protected:
    void configure(ServiceConfig& config) override {
        config.headerTimeout = std::chrono::milliseconds(200);
        config.bodyTimeout = std::chrono::milliseconds(200);
    }
};

// A connection that sends nothing, half a header or half a body is closed
// once its deadline passes; the answer it got before stays valid.
TEST_F(ShortDeadlines, ConnectionsThatStopSendingAreClosed) {
    const std::vector<std::string> starts = {
        "",
        "GET /api/v1/me HTTP/1.1\r\nHost: x\r\n",
        "POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"email\"",
    };
    for (const auto& start : starts) {
        RawConnection connection(port);
        connection.send(start);
        EXPECT_TRUE(connection.closedByService()) << start;
    }
    RawConnection kept(port);
    kept.send(rawRequest("GET", "/api/v1/me", ""));
    const auto answer = kept.answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 401);
    EXPECT_TRUE(kept.closedByService());  // idle after its answer
}

} // namespace
