/*
 * Sends JSON requests to the service and turns the answers into Json, std::nullopt or an
 * ApiException. The verb methods only choose method and body; send() does the work for them. It
 * reads the token, checks the URL, sends, waits under an idle limit and then sorts the answer by
 * status. Code added after a co_await in send() must use its local copies, not the client's
 * members.
 */
#include "api_client.h"

#include "vantrel_core/api_config.h"
#include "vantrel_core/platform/clock.h"
#include "vantrel_core/token_store.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>

namespace {

// The coroutine may resume from inside the reply's own finished signal, where a direct delete is
// not allowed; deleteLater() waits for the event loop.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};

// Errors of the connection, a proxy or the protocol, as opposed to the HTTP
// statuses that Qt also reports as errors: no usable answer came.
bool isTransportError(QNetworkReply::NetworkError error)
{
    // Codes 1 to 99 are connection errors and 101 to 199 proxy errors; an aborted request has code
    // 5 and counts too. A 404 has code 203, so it stays an HTTP answer.
    const int code = int(error);
    return (code > 0 && code < 200) || error == QNetworkReply::ProtocolUnknownError
        || error == QNetworkReply::ProtocolFailure;
}

QString charsetOf(const QByteArray& contentType)
{
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray item = part.trimmed();
        if (item.toLower().startsWith("charset=")) {
            // For text/html; Charset="UTF-8" the 8 characters of the key are cut off and then the
            // quotes, which leaves UTF-8.
            QByteArray value = item.mid(8).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            return QString::fromLatin1(value);
        }
    }
    return {};
}

// The named charset; without one (or with one we cannot decode), UTF-8 for
// JSON and ISO-8859-1 for anything else.
QString decodeBody(const QByteArray& body, const QByteArray& contentType)
{
    const QString charset = charsetOf(contentType);
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    const QByteArray mime = contentType.split(';').first().trimmed().toLower();
    if (mime == "application/json")
        return QString::fromUtf8(body);
    return QString::fromLatin1(body);
}

} // namespace

ApiClient::ApiClient(QString baseUrl, std::shared_ptr<TokenStore> tokenStore, std::function<void()> onInvalidToken,
                     std::shared_ptr<Clock> clock)
    : m_baseUrl(std::move(baseUrl))
    , m_tokenStore(std::move(tokenStore))
    , m_onInvalidToken(std::make_shared<std::function<void()>>(std::move(onInvalidToken)))
    , m_clock(clock ? std::move(clock) : std::make_shared<SystemClock>())
    , m_network(std::make_shared<QNetworkAccessManager>())
{
    // Never follow a redirect to another origin: it would carry the token there.
    m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

ApiClient::~ApiClient() = default;

// The function inside the shared holder is replaced, not the holder, so requests already running
// use the new callback too.
void ApiClient::setOnInvalidToken(std::function<void()> callback) { *m_onInvalidToken = std::move(callback); }

QCoro::Task<std::optional<Json>> ApiClient::get(QString path) { return send("GET", std::move(path), std::nullopt); }

QCoro::Task<std::optional<Json>> ApiClient::get(QString path, const QObject* abortWith)
{
    return send("GET", std::move(path), std::nullopt, abortWith);
}

QCoro::Task<std::optional<Json>> ApiClient::post(QString path, std::optional<Json> body)
{
    return send("POST", std::move(path), body ? std::move(body) : std::optional<Json>(Json::object()));
}

QCoro::Task<std::optional<Json>> ApiClient::patch(QString path, Json body)
{
    return send("PATCH", std::move(path), std::move(body));
}

QCoro::Task<std::optional<Json>> ApiClient::del(QString path) { return send("DELETE", std::move(path), std::nullopt); }

QCoro::Task<std::optional<Json>> ApiClient::send(QByteArray method, QString path, std::optional<Json> body,
                                                 const QObject* abortWith)
{
    // Everything the request needs is copied first: the client may go away
    // while the request runs.
    auto network = m_network;
    auto clock = m_clock;
    auto tokenStore = m_tokenStore;
    auto onInvalidToken = m_onInvalidToken;
    const auto idleTimeout = m_idleTimeout;
    const QUrl url(m_baseUrl + path);
    // Taken before the token is read: the object may be destroyed during that wait, which the raw
    // pointer would not show.
    const QPointer<const QObject> abortGuard = abortWith;

    std::optional<QString> token;
    if (tokenStore)
        token = co_await tokenStore->read();

    // Checked before the request is built, so a refused URL gets neither a connection nor the
    // token.
    if (!isAllowedServiceUrl(url))
        throw ApiException::network();

    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    if (token)
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    QByteArray payload;
    if (body) {
        request.setRawHeader("Content-Type", "application/json");
        payload = QByteArray::fromStdString(body->dump());
    }

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        body ? network->sendCustomRequest(request, method, payload) : network->sendCustomRequest(request, method));

    // The idle limit: restarted whenever anything moves on the connection.
    std::shared_ptr<OneShotTimer> idle = clock->createTimer();
    QPointer<QNetworkReply> guard = reply.get();
    if (abortWith) {
        // The object was given but has died since; its destroyed signal will not come again, so
        // the reply is aborted here.
        if (!abortGuard)
            reply->abort();
        else
            QObject::connect(abortGuard.data(), &QObject::destroyed, reply.get(), [guard] {
                if (guard)
                    guard->abort();
            });
    }
    // This limits silence, not total time: with a limit of 10 s, a download that moves every 9 s
    // runs on.
    auto restart = [idle, guard, idleTimeout] {
        idle->start(idleTimeout, [guard] {
            if (guard)
                guard->abort();
        });
    };
    restart();
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, reply.get(), restart);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(), restart);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), restart);

    co_await reply.get();
    idle->stop();
    // The connected lambdas share ownership of the timer; dropping them releases it and keeps late
    // progress from starting it again.
    QObject::disconnect(reply.get(), nullptr, nullptr, nullptr);

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Requests cut off by the idle limit or the abort object end here, since abort() gives a code
    // below 200.
    if (isTransportError(reply->error()) || !statusAttribute.isValid())
        throw ApiException::network();
    const int status = statusAttribute.toInt();
    const QString text = decodeBody(reply->readAll(), reply->rawHeader("Content-Type"));

    if (status < 400) {
        // An empty body, as with a 204, is a success without a value.
        if (text.isEmpty())
            co_return std::nullopt;
        co_return Json::parse(json::toStd(text));
    }
    ApiException failure = ApiException::fromResponse(status, text);
    if (reply->hasRawHeader("Retry-After"))
        failure.retryAfter = ApiException::parseRetryAfter(reply->rawHeader("Retry-After"), clock->now());
    // The callback runs before the throw, so it acts before the caller sees the failure.
    if (failure.code == QLatin1String("invalid_token") && *onInvalidToken)
        (*onInvalidToken)();
    throw failure;
}
