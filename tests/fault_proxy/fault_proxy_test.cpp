// The fault-injecting proxy in front of the scripted server: each fault as a
// client on the wire sees it, and the same seed giving the same faults.
#include "support/fake_clock.h"
#include "support/fault_proxy.h"
#include "support/scripted_http_server.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Fault = FaultProxy::Fault;

// Tests compare the end of what was received with this body to tell a whole answer from one that
// was cut.
const QByteArray answerBody = R"({"items":["milk","bread","eggs","butter","cheese"]})";

// One request over a fresh connection; returns every byte the client got
// before the connection ended.
struct Exchange {
    // Stays false if no connection was made within five seconds; `received` is then empty.
    // Otherwise `received` holds the status line and headers as well as the body.
    bool connected = false;
    QByteArray received;
};

// Pass a clock only when the answer is expected to be held back: the function then checks that
// nothing arrives before it advances the clock by `advanceBy`.
Exchange request(quint16 port, FakeClock* clock = nullptr, std::chrono::milliseconds advanceBy = 0ms)
{
    Exchange out;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    out.connected = socket.waitForConnected(5000);
    if (!out.connected)
        return out;
    // `Connection: close` matters because the end of the answer is recognised by the connection
    // closing.
    socket.write("GET /v1/lists HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    if (clock) {
        // Let the proxy take the answer in and hold it, then let the delay pass.
        QTest::qWait(0);
        // Waits 300 ms of real time and expects no bytes. The wait also runs the event loop, so
        // the proxy can set its timer before the clock moves; a timer set after the advance would
        // not fire.
        EXPECT_FALSE(QTest::qWaitFor([&] { return socket.bytesAvailable() > 0; }, 300));
        clock->advance(advanceBy);
    }
    // Reads inside the condition to collect the answer piece by piece while the event loop runs,
    // until the socket is disconnected.
    const bool ended = QTest::qWaitFor([&] {
        out.received += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }, 5000);
    EXPECT_TRUE(ended) << "the proxy left the connection open";
    // Picks up bytes that are still buffered after the last pass.
    out.received += socket.readAll();
    return out;
}

class FaultProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        upstream.setHandler([](const RecordedRequest&) { return ScriptedResponse::json(200, answerBody); });
    }

    // Each test makes its proxy as a local, so the proxy is destroyed before the server and the
    // clock it works with.
    ScriptedHttpServer upstream;
    FakeClock clock;
};

TEST_F(FaultProxyTest, PassesAnswersThroughWithoutFaults)
{
    FaultProxy proxy(upstream.port(), clock, 1);
    const Exchange e = request(proxy.port());
    EXPECT_TRUE(e.received.startsWith("HTTP/1.1 200"));
    EXPECT_TRUE(e.received.endsWith(answerBody));
    EXPECT_EQ(upstream.requests().size(), 1);
    EXPECT_EQ(proxy.counts().connections, 1);
}

TEST_F(FaultProxyTest, RefusedConnectionsGetNoAnswerAndNeverReachTheServer)
{
    FaultProxy proxy(upstream.port(), clock, 1);
    // A pushed fault is used up by one connection, while `setOffline` refuses connections until it
    // is switched off again.
    proxy.pushFault(Fault::Refuse);
    EXPECT_TRUE(request(proxy.port()).received.isEmpty());

    proxy.setOffline(true);
    EXPECT_TRUE(request(proxy.port()).received.isEmpty());
    proxy.setOffline(false);
    EXPECT_TRUE(request(proxy.port()).received.endsWith(answerBody));

    // One refusal came from the pushed fault and one from being offline; only the third request
    // reached the server.
    EXPECT_EQ(proxy.counts().refused, 2);
    EXPECT_EQ(upstream.requests().size(), 1);
}

TEST_F(FaultProxyTest, DropsTheConnectionPartWayThroughTheAnswer)
{
    FaultProxy proxy(upstream.port(), clock, 1);
    proxy.setDropAfterBytes(20);
    proxy.pushFault(Fault::DropMidAnswer);
    const Exchange e = request(proxy.port());
    // The status line with its line break takes 17 bytes, so a cut after 20 leaves "Con" of the
    // first header.
    EXPECT_EQ(e.received, QByteArray("HTTP/1.1 200 OK\r\nContent-Type").left(20));
    EXPECT_EQ(upstream.requests().size(), 1); // the server did the work; the answer was lost
    EXPECT_EQ(proxy.counts().dropped, 1);
}

TEST_F(FaultProxyTest, HoldsTheAnswerUntilTheDelayHasPassedOnTheClock)
{
    FaultProxy proxy(upstream.port(), clock, 1);
    proxy.setDelay(2s);
    proxy.pushFault(Fault::Delay);
    // The proxy sets no timer before a connection needs one.
    EXPECT_EQ(clock.activeTimerCount(), 0);
    // Advances by exactly the delay set above, so the answer must be released at two seconds, not
    // later.
    const Exchange e = request(proxy.port(), &clock, 2s);
    EXPECT_TRUE(e.received.endsWith(answerBody));
    EXPECT_EQ(proxy.counts().delayed, 1);
}

TEST_F(FaultProxyTest, Answers500WithoutAskingTheServer)
{
    FaultProxy proxy(upstream.port(), clock, 1);
    proxy.pushFault(Fault::Error500);
    const Exchange e = request(proxy.port());
    EXPECT_TRUE(e.received.startsWith("HTTP/1.1 500"));
    EXPECT_TRUE(e.received.contains(R"("code":"internal")"));
    // The error body is the proxy's own, so the server has no request on record.
    EXPECT_TRUE(upstream.requests().isEmpty());
    EXPECT_EQ(proxy.counts().errors, 1);
}

// Which fault each of a run of connections met, read off the answers.
std::vector<char> faultsSeen(quint16 upstreamPort, std::uint64_t seed)
{
    // A fresh clock and proxy for each run, so that every run starts its random sequence from the
    // seed.
    FakeClock clock;
    FaultProxy proxy(upstreamPort, clock, seed);
    // The odds add up to 0.75, which leaves room for answers that pass unharmed.
    proxy.setOdds({.refuse = 0.25, .dropMidAnswer = 0.25, .error500 = 0.25});
    std::vector<char> seen;
    for (int i = 0; i < 16; ++i) {
        const QByteArray r = request(proxy.port()).received;
        // Gives 'r' for refused, 'e' for the 500 answer, 'o' for a whole answer and 'd' for one
        // that was cut. The order matters: 'd' is what remains, such as an answer that starts with
        // status 200 but lacks the end of the body.
        seen.push_back(r.isEmpty() ? 'r' : r.startsWith("HTTP/1.1 500") ? 'e' : r.endsWith(answerBody) ? 'o' : 'd');
    }
    return seen;
}

TEST_F(FaultProxyTest, TheSameSeedGivesTheSameFaults)
{
    const std::vector<char> first = faultsSeen(upstream.port(), 42);
    EXPECT_EQ(faultsSeen(upstream.port(), 42), first);
    // Different seeds could in principle give equal runs, but both seeds are fixed, so the result
    // does not change from run to run.
    EXPECT_NE(faultsSeen(upstream.port(), 7), first);
    // Each kind has to occur among the 16 connections; otherwise two runs without faults would
    // also count as equal.
    for (char kind : {'r', 'e', 'o', 'd'})
        EXPECT_NE(std::count(first.begin(), first.end(), kind), 0) << kind;
}

} // namespace
