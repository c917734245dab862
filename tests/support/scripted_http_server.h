#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

/// One request as the server received it.
struct RecordedRequest {
    QByteArray method;
    QByteArray target; ///< path and query as sent, e.g. "/api/v1/sync?version=3"
    QList<QPair<QByteArray, QByteArray>> headers; ///< in arrival order, names as sent
    QByteArray body;

    /// The value of a header (case-insensitive name), or none when absent.
    std::optional<QByteArray> header(const QByteArray& name) const;
};

/// One scripted answer.
struct ScriptedResponse {
    enum class Kind {
        Respond, ///< send status, headers and body, then close
        Drop, ///< close the connection without answering
        Hang, ///< keep the connection open and never answer
        Truncate, ///< announce the full body but send half of it, then close
    };
    Kind kind = Kind::Respond;
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    /// Real-time wait before answering; prefer Hang with an injected clock in tests.
    std::chrono::milliseconds delay{0};

    /// A JSON answer ("Content-Type: application/json").
    static ScriptedResponse json(int status, QByteArray body);
    /// An answer with the given content type (none when empty).
    static ScriptedResponse raw(int status, QByteArray contentType, QByteArray body);
    static ScriptedResponse empty(int status) { return raw(status, {}, {}); }
    static ScriptedResponse drop() { return withKind(Kind::Drop); }
    static ScriptedResponse hang() { return withKind(Kind::Hang); }
    static ScriptedResponse truncate(int status, QByteArray body);

private:
    static ScriptedResponse withKind(Kind kind)
    {
        ScriptedResponse response;
        response.kind = kind;
        return response;
    }
};

/// A small HTTP/1.1 server on 127.0.0.1 for tests: real sockets on the event
/// loop, so answers reach the client asynchronously as real ones do.
/// It records every request and answers from a queue of scripted answers (or a
/// handler); with nothing scripted it answers 500 with code "unscripted".
/// Each connection carries one request and is closed after the answer; a
/// connection that does not speak HTTP (e.g. TLS) is closed at once.
class ScriptedHttpServer : public QObject {
    Q_OBJECT
public:
    /// Starts listening on a free port of 127.0.0.1.
    explicit ScriptedHttpServer(QObject* parent = nullptr);
    ~ScriptedHttpServer() override;

    quint16 port() const;
    /// "http://127.0.0.1:<port>" followed by `path`, e.g. url("/api").
    QString url(const QString& path = {}) const;

    /// Answers the next request not yet answered by a queued answer.
    void enqueue(ScriptedResponse response);
    /// Answers every request for which no queued answer is left.
    void setHandler(std::function<ScriptedResponse(const RecordedRequest&)> handler);

    const QList<RecordedRequest>& requests() const { return m_requests; }
    /// Runs the event loop until `count` requests have arrived in all (at most `timeoutMs`).
    bool waitForRequests(int count, int timeoutMs = 5000);
    /// Stops listening and closes every open connection.
    void close();

signals:
    void requestReceived(const RecordedRequest& request);

private:
    void onConnection();
    void answer(class QTcpSocket* socket, const ScriptedResponse& response);

    QTcpServer m_server;
    std::deque<ScriptedResponse> m_queue;
    std::function<ScriptedResponse(const RecordedRequest&)> m_handler;
    QList<RecordedRequest> m_requests;
};
