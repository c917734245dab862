/*
 * Accepts connections on a loopback port, gathers bytes until a request is complete, records it
 * and sends back a scripted answer. All of it runs in socket and timer callbacks, so the event
 * loop of the test must turn for anything to happen. onConnection picks the answer from the queue,
 * then the handler, then a built-in 500, and answer() writes it in the way its kind asks. Each
 * socket is a child of the server object, which is how close() finds those still open.
 */
#include "scripted_http_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <cctype>

namespace {

QByteArray reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    default: return "Status";
    }
}

// Parses one request from the bytes received so far; none while incomplete.
std::optional<RecordedRequest> parseRequest(const QByteArray& data)
{
    // Without the blank line the headers are still arriving; the caller keeps its buffer and
    // parses again from the start when more bytes come.
    const int headerEnd = data.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return std::nullopt;
    // Splitting at the line feed leaves a carriage return on each line, which the trimming
    // removes.
    const QList<QByteArray> lines = data.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    RecordedRequest request;
    // value() gives an empty array for a missing part, so a short request line does not go out of
    // range.
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        // Without this header, or with one that is not a number, the length stays 0 and the
        // request is complete at the blank line.
        if (name.toLower() == "content-length")
            length = value.toLongLong();
    }
    // The 4 is the size of the blank-line marker: with headerEnd 60 the body starts at 64, and a
    // length of 10 needs 74 bytes in all.
    const qsizetype bodyStart = headerEnd + 4;
    if (data.size() - bodyStart < length)
        return std::nullopt;
    request.body = data.mid(bodyStart, length);
    return request;
}

} // namespace

std::optional<QByteArray> RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        // When a header was sent more than once, the first one wins.
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

ScriptedResponse ScriptedResponse::json(int status, QByteArray body)
{
    return raw(status, "application/json", std::move(body));
}

ScriptedResponse ScriptedResponse::raw(int status, QByteArray contentType, QByteArray body)
{
    ScriptedResponse response;
    response.status = status;
    if (!contentType.isEmpty())
        response.headers.append({"Content-Type", contentType});
    response.body = std::move(body);
    return response;
}

ScriptedResponse ScriptedResponse::truncate(int status, QByteArray body)
{
    ScriptedResponse response = json(status, std::move(body));
    response.kind = Kind::Truncate;
    return response;
}

ScriptedHttpServer::ScriptedHttpServer(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedHttpServer::onConnection);
    // Port 0 lets the system choose a free one; qFatal ends the whole test program when listening
    // fails.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("scripted HTTP server cannot listen: %s", qPrintable(m_server.errorString()));
}

ScriptedHttpServer::~ScriptedHttpServer() { close(); }

quint16 ScriptedHttpServer::port() const { return m_server.serverPort(); }

QString ScriptedHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void ScriptedHttpServer::enqueue(ScriptedResponse response) { m_queue.push_back(std::move(response)); }

void ScriptedHttpServer::setHandler(std::function<ScriptedResponse(const RecordedRequest&)> handler)
{
    m_handler = std::move(handler);
}

bool ScriptedHttpServer::waitForRequests(int count, int timeoutMs)
{
    // Counts from the construction of the server, so requests that came before this call are
    // included.
    return QTest::qWaitFor([&] { return m_requests.size() >= count; }, timeoutMs);
}

void ScriptedHttpServer::close()
{
    m_server.close();
    for (auto* socket : findChildren<QTcpSocket*>())
        socket->abort();
}

void ScriptedHttpServer::onConnection()
{
    // One signal can stand for several waiting connections, so they are all taken here.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Moves the socket from m_server to this object; findChildren in close() would not reach
        // it otherwise.
        socket->setParent(this);
        // Shared with the lambda so that a request split over several reads is pieced together; it
        // goes when the connection to the signal does.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            if (socket->property("answered").toBool()) {
                socket->readAll(); // one request per connection
                return;
            }
            buffer->append(socket->readAll());
            // HTTP methods begin with a capital letter, while a TLS handshake begins with the byte
            // 0x16.
            if (!buffer->isEmpty() && !std::isupper(static_cast<unsigned char>(buffer->at(0)))) {
                socket->abort(); // not HTTP (e.g. a TLS handshake)
                return;
            }
            auto request = parseRequest(*buffer);
            if (!request)
                return;
            // Set before the answer goes out, so bytes arriving during a delay or a Hang are
            // thrown away instead of being parsed as a second request.
            socket->setProperty("answered", true);
            m_requests.append(*request);
            ScriptedResponse response;
            if (!m_queue.empty()) {
                response = std::move(m_queue.front());
                m_queue.pop_front();
            } else if (m_handler) {
                response = m_handler(*request);
            } else {
                response = ScriptedResponse::json(
                    500, R"({"error":{"code":"unscripted","message":"No answer was scripted"}})");
            }
            // Emitted after the answer was chosen: a response that a slot enqueues here serves the
            // next request, not this one.
            emit requestReceived(*request);
            if (response.delay.count() > 0) {
                // The client may leave during the delay, which deletes the socket; the guard is
                // null then and no answer is sent.
                QPointer<QTcpSocket> guard = socket;
                QTimer::singleShot(response.delay, this, [this, guard, response] {
                    if (guard)
                        answer(guard, response);
                });
            } else {
                answer(socket, response);
            }
        });
    }
}

void ScriptedHttpServer::answer(QTcpSocket* socket, const ScriptedResponse& response)
{
    using Kind = ScriptedResponse::Kind;
    // The socket stays open until the client or close() ends it; status, headers and body are not
    // used.
    if (response.kind == Kind::Hang)
        return;
    if (response.kind == Kind::Drop) {
        socket->abort();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonFor(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    // The full size is announced for Truncate as well: a body of 10 bytes says 10 and sends 5.
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (response.kind == Kind::Truncate)
        out += response.body.left(response.body.size() / 2);
    else
        out += response.body;
    socket->write(out);
    // Closes only after the written bytes have gone out, where abort() would discard them.
    socket->disconnectFromHost();
}
