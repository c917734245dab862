/*
 * Keeps users and their sessions in the database: it checks new emails and passwords, finds or
 * creates accounts, and issues, checks, renews and deletes tokens. The functions run on the
 * caller's Scope and leave the commit to the caller, so several can form one transaction. Emails
 * are compared as given, so callers pass them already trimmed and lowercased. Tokens are stored
 * and looked up by their hash; the token itself goes out only in the session that issueSession
 * returns.
 */
#include "server/accounts.h"

#include "vantrel_core/service_limits.h"

#include "server/api_error.h"
#include "server/scope.h"
#include "server/service_config.h"
#include "server/text.h"
#include "server/tokens.h"

namespace pantrix::server {

namespace {

constexpr std::size_t maxEmailLength = limits::emailLength;
constexpr std::size_t maxPasswordLength = limits::passwordLength;

// Issuing, checking, renewing and revoking all bind the token through here, so they agree on the
// stored key.
void bindHash(Statement& statement, int index, const std::string& token) {
    const auto hash = tokenHash(token);
    statement.bindBlob(index, hash.data(), static_cast<int>(hash.size()));
}

std::optional<std::int64_t> userIdByEmail(Scope& scope, const std::string& email) {
    Statement find(scope.db(), "SELECT id FROM users WHERE email = ?1");
    find.bind(1, email);
    if (!find.step()) return std::nullopt;
    return find.integer(0);
}

} // namespace

std::string normalizedEmail(const std::string& raw) {
    const auto email = lowerAscii(trimmed(raw));
    const auto at = email.find('@');
    const bool blank = email.find_first_of(" \t\r\n") != std::string::npos;
    // Asks for an @ with something on both sides and no blanks inside. For "a@", at is 1 and the
    // size 2, so at + 1 == size refuses it.
    if (codePoints(email) > maxEmailLength || at == std::string::npos || at == 0 ||
        at + 1 == email.size() || blank)
        throw ApiError(400, "invalid_email", "Enter a valid email.");
    return email;
}

void checkNewPassword(const std::string& password) {
    // The limits count differently: the minimum in UTF-16 units, the maximum in code points. An
    // emoji outside the basic plane counts as two here and as one below.
    if (utf16Length(password) < 8)
        throw ApiError(400, "weak_password", "Use at least 8 characters.");
    if (codePoints(password) > maxPasswordLength)
        throw ApiError(400, "weak_password",
                       "Use at most " + std::to_string(maxPasswordLength) + " characters.");
}

std::optional<StoredLogin> findLogin(Scope& scope, const std::string& email) {
    Statement find(scope.db(), "SELECT id, password_hash FROM users WHERE email = ?1");
    find.bind(1, email);
    if (!find.step()) return std::nullopt;
    return StoredLogin{find.integer(0), find.optionalText(1)};
}

// An invited user has a row without a password. Registering fills in that row and keeps its id, so
// what already refers to the user stays valid; a row with a password is refused. The lookup and
// the write belong in one write transaction, or two registrations could both find no row.
std::int64_t claimAccount(Scope& scope, const std::string& email, const std::string& passwordHash) {
    if (const auto existing = findLogin(scope, email)) {
        if (existing->passwordHash)
            throw ApiError(409, "email_taken",
                           "An account with this email already exists. Sign in instead.");
        Statement set(scope.db(), "UPDATE users SET password_hash = ?1 WHERE id = ?2");
        set.bind(1, passwordHash).bind(2, existing->userId).run();
        return existing->userId;
    }
    Statement insert(scope.db(),
                     "INSERT INTO users (email, password_hash, created_at) VALUES (?1, ?2, ?3) "
                     "RETURNING id");
    return insert.bind(1, email).bind(2, passwordHash).bind(3, scope.now).insertedId();
}

std::int64_t findOrInviteAccount(Scope& scope, const std::string& email) {
    if (const auto id = userIdByEmail(scope, email)) return *id;
    // The password stays unset, which is how claimAccount later recognises an account still free
    // to claim.
    Statement insert(scope.db(), "INSERT INTO users (email, created_at) VALUES (?1, ?2) RETURNING id");
    return insert.bind(1, email).bind(2, scope.now).insertedId();
}

OrderedJson issueSession(Scope& scope, std::int64_t userId) {
    const auto token = newToken();
    Statement insert(scope.db(),
                     "INSERT INTO tokens (hash, user_id, created_at, expires_at) "
                     "VALUES (?1, ?2, ?3, ?4)");
    bindHash(insert, 1, token);
    insert.bind(2, userId).bind(3, scope.now).bind(4, scope.now + scope.config.tokenLifetime);
    insert.run();
    OrderedJson session;
    session["token"] = token;
    // userRecord throws when the user has no row, so no session is returned for an unknown id.
    session["user"] = userRecord(scope, userId);
    return session;
}

OrderedJson userRecord(Scope& scope, std::int64_t userId) {
    Statement find(scope.db(), std::string("SELECT ") + userColumns + " FROM users u WHERE u.id = ?1");
    find.bind(1, userId);
    // Answered like an ended session, so a caller whose user row is gone is asked to sign in
    // again.
    if (!find.step()) throw ApiError(401, "invalid_token", "Your session has ended. Sign in again.");
    return userJson(find);
}

Authenticated authenticate(Scope& scope, const std::string& token) {
    Statement find(scope.db(), "SELECT user_id, expires_at FROM tokens WHERE hash = ?1");
    bindHash(find, 1, token);
    // The expiry is the first instant at which the token no longer works. Unknown and expired
    // tokens get the same answer.
    if (!find.step() || find.integer(1) <= scope.now)
        throw ApiError(401, "invalid_token", "Your session has ended. Sign in again.");
    const auto lifetime = scope.config.tokenLifetime;
    // True once more than a thirtieth of the lifetime is used. With a lifetime of 30 days the
    // limit is 29: a token with 28 days left is due, one with 29.5 is not, so a renewal need not
    // be written on each request.
    const bool renewal = find.integer(1) - scope.now < lifetime - lifetime / 30;
    return {find.integer(0), renewal};
}

void renewToken(Scope& scope, const std::string& token) {
    // The expiry is tested again here, so a token that ran out after authenticate is not brought
    // back; a revoked one has no row to match.
    Statement renew(scope.db(), "UPDATE tokens SET expires_at = ?1 WHERE hash = ?2 AND expires_at > ?3");
    renew.bind(1, scope.now + scope.config.tokenLifetime);
    bindHash(renew, 2, token);
    renew.bind(3, scope.now).run();
}

void revokeToken(Scope& scope, const std::string& token) {
    // Revoking a token that is already gone matches no row, which SQL does not treat as an error.
    Statement drop(scope.db(), "DELETE FROM tokens WHERE hash = ?1");
    bindHash(drop, 1, token);
    drop.run();
}

} // namespace pantrix::server
