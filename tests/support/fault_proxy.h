#pragma once

// A TCP proxy on 127.0.0.1 in front of a real server that injects network
// faults: refused connections, connections dropped in the middle of an answer,
// delayed answers and answers of 500. Faults are drawn per connection, either
// from a queue a test fills or at random with given odds from a seeded
// generator, so a run repeats exactly for the same seed. Delays run on the
// injected clock.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <random>

class Clock;
class QTcpSocket;

class FaultProxy : public QObject {
    Q_OBJECT
public:
    enum class Fault {
        None, ///< pass everything through
        Refuse, ///< reset the connection as soon as it is accepted
        DropMidAnswer, ///< forward part of the answer, then reset the connection
        Delay, ///< hold the answer back for the delay, then pass everything through
        Error500, ///< read the request and answer 500 without asking the server
    };

    /// Chances per new connection; what is left over is `Fault::None`.
    struct Odds {
        double refuse = 0;
        double dropMidAnswer = 0;
        double delay = 0;
        double error500 = 0;
    };

    struct Counts {
        int connections = 0;
        int refused = 0;
        int dropped = 0;
        int delayed = 0;
        int errors = 0;
    };

    FaultProxy(quint16 upstreamPort, Clock& clock, std::uint64_t seed, QObject* parent = nullptr);
    ~FaultProxy() override;

    quint16 port() const;
    /// "http://127.0.0.1:<port>" + path.
    QString url(const QString& path = {}) const;

    /// The next connections take these faults in order, before any random draw.
    void pushFault(Fault fault) { queued.push_back(fault); }
    void setOdds(Odds odds) { this->odds = odds; }
    /// Every connection is refused while offline (and open ones are reset).
    void setOffline(bool offline);
    void setDelay(std::chrono::milliseconds delay) { this->delay = delay; }
    /// How many bytes of an answer pass before a drop (at least one).
    void setDropAfterBytes(int bytes) { dropAfter = bytes < 1 ? 1 : bytes; }

    Counts counts() const { return tally; }

private:
    struct Connection;

    void accept();
    Fault draw();
    void start(Connection& c);
    void fromClient(Connection& c);
    void fromServer(Connection& c);
    void answer500(Connection& c);
    void close(Connection& c, bool reset);

    QTcpServer server;
    quint16 upstreamPort;
    Clock& clock;
    std::mt19937_64 random;
    std::deque<Fault> queued;
    Odds odds;
    bool offline = false;
    std::chrono::milliseconds delay{1000};
    int dropAfter = 16;
    Counts tally;
    std::vector<std::unique_ptr<Connection>> connections;
};
