#pragma once

#include "server/records.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pantrix::server {

class BodyReader;
struct Scope;

/// E-mail address as accounts are keyed: trimmed, ASCII letters lowered.
/// Refused with a 400 when it cannot be an address.
std::string normalizedEmail(const std::string& raw);

/// The password of a new account: at least 8 characters.
void checkNewPassword(const std::string& password);

/// The stored hash of the account with this address; none when there is no
/// account or it has no password yet (made by sharing a list).
struct StoredLogin {
    std::int64_t userId;
    std::optional<std::string> passwordHash;
};
std::optional<StoredLogin> findLogin(Scope& scope, const std::string& email);

/// Sets the password of the address: creates the account, or completes one
/// made by sharing. A 409 when the address already has a password.
std::int64_t claimAccount(Scope& scope, const std::string& email, const std::string& passwordHash);

/// A new token for the user: {"token", "user"}.
OrderedJson issueSession(Scope& scope, std::int64_t userId);

/// The user record of an account.
OrderedJson userRecord(Scope& scope, std::int64_t userId);

/// Finds the account holding a bearer token; a 401 "invalid_token" when it
/// is unknown or expired. Sets renewal when the token should be extended.
struct Authenticated {
    std::int64_t userId;
    bool renewal;
};
Authenticated authenticate(Scope& scope, const std::string& token);
void renewToken(Scope& scope, const std::string& token);
void revokeToken(Scope& scope, const std::string& token);

/// An account without a password, for an address that a list is shared with.
std::int64_t findOrInviteAccount(Scope& scope, const std::string& email);

} // namespace pantrix::server
