/*
 * Registers the routes for signing up, signing in, signing out and reading one's own user record.
 * Register and login check the request in the handler, then give the slow password work to
 * state.hashing, where the job passes its reply to done. Logout and /me work directly on the
 * call's scope. Failed sign-ins are reported to state.throttle, which is asked before an attempt
 * is queued and again when it runs.
 */
#include "server/accounts.h"
#include "server/api_error.h"
#include "server/http_handler.h"
#include "server/passwords.h"
#include "server/routes.h"
#include "server/scope.h"
#include "server/service_state.h"
#include "server/text.h"

namespace pantrix::server {

namespace {

constexpr Micros second = 1'000'000;

// Hashing and verifying take tens of milliseconds by design, so they run on
// the hashing threads, outside the write lock and off the handler pool: a
// sign-in never stalls other requests.
void hashed(ServiceState& state, const HttpRequest& request, Done done,
            std::function<Reply()> work) {
    // The work throws its errors on a hashing thread, out of the route handler's reach, so
    // replyOrError stands between it and done. A refused submit throws in the handler itself.
    if (!state.hashing.submit(request.remote_addr, [done, work = std::move(work)] {
            done(replyOrError(work));
        }))
        throw tooManyRequests("too_many_attempts",
                              "Too many sign-in attempts at once. Try again in a moment.", 1);
}

Reply registerAccount(ServiceState& state, const std::string& email, const std::string& password) {
    // Must stay ahead of the transaction: the other way round, the write lock would be held for
    // the whole hash.
    const auto hash = hashPassword(password, state.config.passwordHashing);
    Transaction tx(state.database, Transaction::Mode::write);
    Scope scope{tx, state.config, state.config.clock->now()};
    // The account and its first session share one transaction; if either step throws, the commit
    // is not reached.
    const auto userId = claimAccount(scope, email, hash);
    auto session = issueSession(scope, userId);
    tx.commit();
    return {201, std::move(session), {}};
}

void refuseWhileThrottled(ServiceState& state, const std::string& email, const std::string& address) {
    const auto wait = state.throttle.wait(email, address, state.config.clock->now());
    if (wait <= 0) return;
    // Rounds microseconds up to whole seconds: 1'200'000 gives 2'199'999 / 1'000'000 = 2, and a
    // wait of 1 gives 1, so the message never says 0 seconds.
    const auto seconds = (wait + second - 1) / second;
    throw tooManyRequests("too_many_attempts",
                          "Too many failed sign-ins. Try again in " + std::to_string(seconds) +
                              (seconds == 1 ? " second." : " seconds."),
                          seconds);
}

Reply login(ServiceState& state, const std::string& email, const std::string& password,
            const std::string& address) {
    // Checked again here: attempts that queued together are judged in turn.
    refuseWhileThrottled(state, email, address);
    std::optional<StoredLogin> stored;
    {
        // The block ends the read transaction before the slow verification starts.
        Transaction tx(state.database, Transaction::Mode::read);
        Scope scope{tx, state.config, state.config.clock->now()};
        stored = findLogin(scope, email);
        tx.commit();
    }
    const bool hasPassword = stored && stored->passwordHash;
    // An unknown email, or an account without a password, is verified against a decoy hash, so it
    // costs a verification too and the response time does not give away which emails have
    // accounts.
    const auto& hash = hasPassword ? *stored->passwordHash
                                   : decoyPasswordHash(state.config.passwordHashing);
    // verifyPassword stands first so that it runs in both cases; with the operands swapped, ||
    // would skip it when there is no password. A match with the decoy is still refused by
    // !hasPassword.
    if (!verifyPassword(hash, password) || !hasPassword) {
        state.throttle.failed(email, address, state.config.clock->now());
        throw ApiError(401, "invalid_credentials", "Wrong email or password.");
    }
    state.throttle.succeeded(email);
    Transaction tx(state.database, Transaction::Mode::write);
    Scope scope{tx, state.config, state.config.clock->now()};
    auto session = issueSession(scope, stored->userId);
    tx.commit();
    return Reply::ok(std::move(session));
}

} // namespace

void addAccountRoutes(Router& router) {
    const std::string base = apiPrefix;
    // The handlers hold a reference to the state, so it must outlive the routes.
    auto& state = router.state;
    router.openAsync(base + "/auth/register", [&state](const HttpRequest& request, Done done) {
        const BodyReader body(request.body);
        auto email = normalizedEmail(body.requireString("email"));
        auto password = body.requireString("password");
        checkNewPassword(password);
        hashed(state, request, std::move(done),
               [&state, email = std::move(email), password = std::move(password)] {
                   return registerAccount(state, email, password);
               });
    });
    router.openAsync(base + "/auth/login", [&state](const HttpRequest& request, Done done) {
        const BodyReader body(request.body);
        // No check of the form here: a malformed email finds no account and gets the same 401 as a
        // wrong password.
        auto email = lowerAscii(trimmed(body.requireString("email")));
        auto password = body.requireString("password");
        // Asked before queueing, so a throttled attempt takes up no hashing thread.
        refuseWhileThrottled(state, email, request.remote_addr);
        hashed(state, request, std::move(done),
               [&state, email = std::move(email), password = std::move(password),
                address = request.remote_addr] { return login(state, email, password, address); });
    });
    router.post(base + "/auth/logout", [](Call& call) {
        revokeToken(call.scope, call.token);
        return Reply::noContent();
    });
    router.get(base + "/me", [](Call& call) {
        return Reply::ok(userRecord(call.scope, call.scope.userId));
    });
}

} // namespace pantrix::server
