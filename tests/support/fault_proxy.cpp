/*
 * Relays TCP connections to a local server and spoils some of them on purpose. accept() draws one
 * fault per connection and start() wires its two sockets accordingly; from then on socket signals
 * drive fromClient() and fromServer(), which pass bytes on, hold them back or cut them off. The
 * handlers refer to their Connection directly, so close() only marks it and cuts its signals, and
 * accept() erases marked ones later.
 */
#include "support/fault_proxy.h"

#include "vantrel_core/platform/clock.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <algorithm>

// Kept behind a unique_ptr so that its address stays the same while the vector grows; the signal
// handlers and the timer callback hold references to it.
struct FaultProxy::Connection {
    QTcpSocket* client = nullptr;
    QTcpSocket* upstream = nullptr;
    Fault fault = Fault::None;
    QByteArray request; ///< what the client sent (kept for the 500 answer)
    QByteArray held; ///< answer bytes waiting for the delay
    bool releasing = false; ///< the delay is over
    int forwarded = 0;
    bool closed = false;
    std::unique_ptr<OneShotTimer> timer;
};

FaultProxy::FaultProxy(quint16 upstreamPort_, Clock& clock_, std::uint64_t seed, QObject* parent)
    : QObject(parent)
    , upstreamPort(upstreamPort_)
    , clock(clock_)
    , random(seed)
{
    connect(&server, &QTcpServer::newConnection, this, &FaultProxy::accept);
    server.listen(QHostAddress::LocalHost, 0);
}

FaultProxy::~FaultProxy()
{
    // The sockets' handlers refer to the connections, so they are cut off before the members go.
    for (auto& c : connections)
        close(*c, true);
}

quint16 FaultProxy::port() const { return server.serverPort(); }

QString FaultProxy::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port()) + path;
}

void FaultProxy::setOffline(bool offline_)
{
    offline = offline_;
    if (offline)
        for (auto& c : connections)
            close(*c, true);
}

FaultProxy::Fault FaultProxy::draw()
{
    // Being offline uses up neither a queued fault nor a random number, so both sequences carry on
    // where they stopped.
    if (offline)
        return Fault::Refuse;
    if (!queued.empty()) {
        const Fault fault = queued.front();
        queued.pop_front();
        return fault;
    }
    // One draw per connection whatever the odds, so the sequence depends on the seed only.
    const double roll = std::uniform_real_distribution<double>(0.0, 1.0)(random);
    // The odds are laid end to end along 0 to 1. With refuse 0.1, delay 0.2 and the rest 0, a roll
    // below 0.1 refuses, one from there to 0.3 delays, and a higher one passes everything.
    double edge = odds.refuse;
    if (roll < edge)
        return Fault::Refuse;
    if (roll < (edge += odds.dropMidAnswer))
        return Fault::DropMidAnswer;
    if (roll < (edge += odds.delay))
        return Fault::Delay;
    if (roll < (edge += odds.error500))
        return Fault::Error500;
    return Fault::None;
}

void FaultProxy::accept()
{
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        auto c = std::make_unique<Connection>();
        c->client = socket;
        c->fault = draw();
        ++tally.connections;
        Connection& ref = *c;
        connections.push_back(std::move(c));
        start(ref);
    }
    // Closed connections are forgotten once nothing refers to them any more.
    std::erase_if(connections, [](const auto& c) { return c->closed; });
}

void FaultProxy::start(Connection& c)
{
    if (c.fault == Fault::Refuse) {
        ++tally.refused;
        close(c, true);
        return;
    }
    connect(c.client, &QTcpSocket::readyRead, this, [this, &c] { fromClient(c); });
    connect(c.client, &QTcpSocket::disconnected, this, [this, &c] { close(c, false); });
    if (c.fault == Fault::Error500)
        return; // the server is never asked
    // Reached only when the server is to be asked; for a refused or 500 connection `upstream`
    // stays null, which close() allows for.
    c.upstream = new QTcpSocket(this);
    connect(c.upstream, &QTcpSocket::readyRead, this, [this, &c] { fromServer(c); });
    // A server that answers and hangs up during the delay must not take the held answer with it.
    // The connection then stays open until the timer has written the bytes, and the timer closes
    // it.
    connect(c.upstream, &QTcpSocket::disconnected, this, [this, &c] {
        if (c.held.isEmpty())
            close(c, false);
    });
    connect(c.upstream, &QTcpSocket::errorOccurred, this, [this, &c] {
        if (c.held.isEmpty())
            close(c, false);
    });
    connect(c.upstream, &QTcpSocket::connected, this, [this, &c] {
        if (!c.request.isEmpty())
            c.upstream->write(std::exchange(c.request, {}));
    });
    c.upstream->connectToHost(QHostAddress::LocalHost, upstreamPort);
    if (c.fault == Fault::Delay) {
        ++tally.delayed;
        c.timer = clock.createTimer();
        // The delay counts from the start of the connection, not from the first answer byte: an
        // answer that arrives after it is passed on at once.
        c.timer->start(delay, [this, &c] {
            c.releasing = true;
            if (!c.held.isEmpty())
                c.client->write(std::exchange(c.held, {}));
            if (c.upstream->state() != QAbstractSocket::ConnectedState)
                close(c, false);
        });
    }
}

void FaultProxy::fromClient(Connection& c)
{
    const QByteArray data = c.client->readAll();
    if (c.fault == Fault::Error500) {
        c.request += data;
        answer500(c);
        return;
    }
    if (c.upstream->state() == QAbstractSocket::ConnectedState)
        c.upstream->write(data);
    else
        c.request += data; // sent once the server is reached
}

void FaultProxy::fromServer(Connection& c)
{
    QByteArray data = c.upstream->readAll();
    if (c.fault == Fault::Delay && !c.releasing) {
        c.held += data;
        return;
    }
    if (c.fault == Fault::DropMidAnswer) {
        // Counts over the whole connection, not per read. With a limit of 16 and 10 bytes already
        // forwarded, a read of 20 passes 6 and resets, while a read of 5 passes whole. An answer
        // below the limit is not dropped.
        const int room = dropAfter - c.forwarded;
        if (data.size() >= room) {
            c.client->write(data.left(room));
            // Aborting discards unwritten data, so the part meant to arrive is pushed out first.
            c.client->flush();
            ++tally.dropped;
            close(c, true);
            return;
        }
    }
    c.forwarded += int(data.size());
    c.client->write(data);
}

// Answers once the request's head (and its announced body) is in.
void FaultProxy::answer500(Connection& c)
{
    const qsizetype headEnd = c.request.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    qsizetype length = 0;
    for (const QByteArray& line : c.request.left(headEnd).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            length = line.mid(colon + 1).trimmed().toLongLong();
    }
    // The 4 is the blank line's "\r\n\r\n". With the head ending at 100 and a content length of
    // 20, the answer waits for 124 bytes; without that header the head alone is enough. Until then
    // each read comes back here with more.
    if (c.request.size() < headEnd + 4 + length)
        return;
    const QByteArray body = R"({"error":{"code":"internal","message":"Injected failure"}})";
    c.client->write("HTTP/1.1 500 Internal Server Error\r\nContent-Type: application/json\r\nContent-Length: "
                    + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    ++tally.errors;
    c.client->disconnectFromHost();
    c.fault = Fault::None;
    c.request.clear();
}

void FaultProxy::close(Connection& c, bool reset)
{
    if (c.closed)
        return;
    // Set before the sockets are touched, so that a nested or repeated call returns at once.
    c.closed = true;
    if (c.timer)
        c.timer->stop();
    for (QTcpSocket* socket : {c.client, c.upstream}) {
        if (!socket)
            continue;
        // From here no signal of this socket reaches the connection, which may be erased while a
        // graceful close is still under way; the socket then deletes itself.
        socket->disconnect(this);
        if (reset)
            socket->abort();
        else
            socket->disconnectFromHost();
        // A graceful close first writes out what is still buffered.
        if (socket->state() == QAbstractSocket::UnconnectedState)
            socket->deleteLater();
        else
            connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    }
}
