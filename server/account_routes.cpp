#include "server/accounts.h"
#include "server/api_error.h"
#include "server/http_handler.h"
#include "server/passwords.h"
#include "server/routes.h"
#include "server/scope.h"
#include "server/service_state.h"
#include "server/text.h"

#include <httplib.h>

namespace pantrix::server {

namespace {

// Hashing and verifying take tens of milliseconds by design, so they run
// outside the write lock: a login or registration never stalls other writers.
Reply registerAccount(ServiceState& state, const httplib::Request& request) {
    const BodyReader body(request.body);
    const auto email = normalizedEmail(body.requireString("email"));
    const auto password = body.requireString("password");
    checkNewPassword(password);
    const auto hash = hashPassword(password, state.config.passwordHashing);
    Transaction tx(state.database, Transaction::Mode::write);
    Scope scope{tx, state.config, state.config.clock->now()};
    const auto userId = claimAccount(scope, email, hash);
    auto session = issueSession(scope, userId);
    tx.commit();
    return {201, std::move(session)};
}

Reply login(ServiceState& state, const httplib::Request& request) {
    const BodyReader body(request.body);
    const auto email = lowerAscii(trimmed(body.requireString("email")));
    const auto password = body.requireString("password");
    std::optional<StoredLogin> stored;
    {
        Transaction tx(state.database, Transaction::Mode::read);
        Scope scope{tx, state.config, state.config.clock->now()};
        stored = findLogin(scope, email);
        tx.commit();
    }
    const bool hasPassword = stored && stored->passwordHash;
    const auto& hash = hasPassword ? *stored->passwordHash
                                   : decoyPasswordHash(state.config.passwordHashing);
    if (!verifyPassword(hash, password) || !hasPassword)
        throw ApiError(401, "invalid_credentials", "Wrong email or password.");
    Transaction tx(state.database, Transaction::Mode::write);
    Scope scope{tx, state.config, state.config.clock->now()};
    auto session = issueSession(scope, stored->userId);
    tx.commit();
    return Reply::ok(std::move(session));
}

} // namespace

void addAccountRoutes(Router& router) {
    const std::string base = apiPrefix;
    auto& state = router.state;
    router.open(base + "/auth/register",
                [&state](const httplib::Request& request) { return registerAccount(state, request); });
    router.open(base + "/auth/login",
                [&state](const httplib::Request& request) { return login(state, request); });
    router.post(base + "/auth/logout", [](Call& call) {
        revokeToken(call.scope, call.token);
        return Reply::noContent();
    });
    router.get(base + "/me", [](Call& call) {
        return Reply::ok(userRecord(call.scope, call.scope.userId));
    });
}

} // namespace pantrix::server
