#pragma once

#include "vantrel_core/api_exception.h"
#include "vantrel_core/platform/json_read.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class QNetworkAccessManager;
class QObject;
class TokenStore;

/// The one door to the list service: sends JSON requests with the session's
/// bearer token and turns answers into JSON values or `ApiException`s.
///
/// Each call gives the decoded JSON of the answer, or none when its body is
/// empty. Failures: `ApiException` (status 0, "network" when no answer came;
/// the service's error otherwise); a success answer that is not JSON raises the
/// JSON parse error unchanged. Requests may overlap; results arrive on the
/// event loop. Only HTTPS URLs, or plain HTTP to a loopback host, are used.
class ApiClient {
public:
    /// A connection on which nothing arrives for this long fails as "network".
    static constexpr std::chrono::milliseconds defaultIdleTimeout{30'000};

    /// `clock` drives the idle limit (the system clock when none is given).
    ApiClient(QString baseUrl, std::shared_ptr<TokenStore> tokenStore, std::function<void()> onInvalidToken = {},
              std::shared_ptr<Clock> clock = nullptr);
    ~ApiClient();
    ApiClient(const ApiClient&) = delete;
    ApiClient& operator=(const ApiClient&) = delete;

    QCoro::Task<std::optional<Json>> get(QString path);
    /// A GET that its caller may end early: destroying `abortWith` aborts it,
    /// and it fails as "network". For requests the service holds open.
    QCoro::Task<std::optional<Json>> get(QString path, const QObject* abortWith);
    /// Without a body, the empty object {} is sent.
    QCoro::Task<std::optional<Json>> post(QString path, std::optional<Json> body = std::nullopt);
    QCoro::Task<std::optional<Json>> patch(QString path, Json body);
    /// DELETE (`delete` is a keyword).
    QCoro::Task<std::optional<Json>> del(QString path);

    QString baseUrl() const { return m_baseUrl; }
    void setOnInvalidToken(std::function<void()> callback);
    void setIdleTimeout(std::chrono::milliseconds timeout) { m_idleTimeout = timeout; }

private:
    QCoro::Task<std::optional<Json>> send(QByteArray method, QString path, std::optional<Json> body,
                                          const QObject* abortWith = nullptr);

    QString m_baseUrl;
    std::shared_ptr<TokenStore> m_tokenStore;
    std::shared_ptr<std::function<void()>> m_onInvalidToken;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<QNetworkAccessManager> m_network;
    std::chrono::milliseconds m_idleTimeout = defaultIdleTimeout;
};
