/*
 * Makes the sign-in requests and keeps the token store and the user cache in step with the
 * answers. Login and registration share one path that fills both, while logout and a rejected
 * session clear both. Restoring races a request against a timer and falls back on the cached user
 * when the answer settles nothing. The coroutines that await copy the shared pointers first, so
 * they can go on after the repository is destroyed.
 */
#include "auth_repository.h"

#include "vantrel_auth/user_cache.h"
#include "vantrel_core/api_client.h"
#include "vantrel_core/platform/clock.h"
#include "vantrel_core/token_store.h"

#include <QCoroFuture>
#include <QPromise>

namespace {

// The outcome of a call raced against a time limit.
struct Race {
    QPromise<void> settled;
    bool done = false;
    bool timedOut = false;
    std::optional<Json> value;
    std::exception_ptr error;

    // Both the answer and the timer call this; the first call wins, so the promise is finished
    // only once.
    void finish()
    {
        if (done)
            return;
        done = true;
        settled.finish();
    }
};

// Nobody awaits this coroutine, so it keeps the exception in the race instead of throwing it. It
// shares ownership of the race because it may still be waiting after a timeout has let
// restoreSession return; an answer that late is dropped.
QCoro::Task<> runInto(QCoro::Task<std::optional<Json>> call, std::shared_ptr<Race> race)
{
    try {
        auto value = co_await std::move(call);
        if (!race->done)
            race->value = std::move(value);
    } catch (...) {
        if (!race->done)
            race->error = std::current_exception();
    }
    race->finish();
}

} // namespace

AuthRepository::AuthRepository(std::shared_ptr<ApiClient> api, std::shared_ptr<TokenStore> tokens,
                               std::shared_ptr<UserCache> userCache, std::shared_ptr<Clock> clock)
    : m_api(std::move(api))
    , m_tokens(std::move(tokens))
    , m_userCache(std::move(userCache))
    , m_clock(clock ? std::move(clock) : std::make_shared<SystemClock>())
{
}

QCoro::Task<User> AuthRepository::login(QString email, QString password)
{
    return signIn(QStringLiteral("/v1/auth/login"), std::move(email), std::move(password));
}

QCoro::Task<User> AuthRepository::registerUser(QString email, QString password)
{
    return signIn(QStringLiteral("/v1/auth/register"), std::move(email), std::move(password));
}

QCoro::Task<User> AuthRepository::signIn(QString path, QString email, QString password)
{
    auto api = m_api;
    auto tokens = m_tokens;
    auto userCache = m_userCache;
    const Json body = {{"email", json::toStd(email)}, {"password", json::toStd(password)}};
    const std::optional<Json> answer = co_await api->post(path, body);
    // A missing answer becomes a null value and so goes through the same checks as a malformed
    // one.
    const Json response = answer.value_or(Json());
    json::requireObject(response, "the sign-in answer");
    // The token is stored before the user is read.
    co_await tokens->write(json::requireString(response, "token"));
    const User user = User::fromJson(json::requireObjectAt(response, "user"));
    userCache->write(user);
    co_return user;
}

QCoro::Task<> AuthRepository::logout()
{
    auto api = m_api;
    auto tokens = m_tokens;
    auto userCache = m_userCache;
    // Held back until the session is cleared; the clearing cannot be done in the handler, where
    // co_await is not allowed.
    std::exception_ptr failure;
    try {
        co_await api->post(QStringLiteral("/v1/auth/logout"));
    } catch (...) {
        failure = std::current_exception();
    }
    co_await tokens->clear();
    userCache->clear();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<std::optional<User>> AuthRepository::restoreSession()
{
    auto api = m_api;
    auto tokens = m_tokens;
    auto userCache = m_userCache;
    auto clock = m_clock;

    const auto token = co_await tokens->read();
    if (!token) {
        userCache->clear();
        co_return std::nullopt;
    }

    auto race = std::make_shared<Race>();
    race->settled.start();
    // The future is taken and the timer started before the request, because runInto may settle the
    // race before it returns.
    const QFuture<void> settled = race->settled.future();
    std::shared_ptr<OneShotTimer> limit = clock->createTimer();
    limit->start(restoreTimeout, [race] {
        race->timedOut = true;
        race->finish();
    });
    runInto(api->get(QStringLiteral("/v1/me")), race);
    co_await settled;
    limit->stop();

    if (!race->timedOut && !race->error) {
        try {
            const User user = User::fromJson(race->value.value_or(Json()));
            userCache->write(user);
            co_return user;
        } catch (const std::exception&) {
            // An answer that is not a user: treated like a service that cannot say.
        }
    }
    // Only a 401 speaks against the token. After a 500, or after 5000 ms without an answer, this
    // stays false, the token is kept and the cached user is returned.
    bool rejected = false;
    if (race->error) {
        try {
            std::rethrow_exception(race->error);
        } catch (const ApiException& e) {
            rejected = e.statusCode == 401;
        } catch (...) {
        }
    }
    if (rejected) {
        co_await tokens->clear();
        userCache->clear();
        co_return std::nullopt;
    }
    co_return userCache->read();
}
