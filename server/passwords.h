#pragma once

#include <cstddef>
#include <string>

namespace pantrix::server {

/// Argon2id cost. Production uses at least libsodium's interactive limits.
struct PasswordHashing {
    unsigned long long opsLimit;
    std::size_t memLimit;

    static PasswordHashing interactive();
    /// The lowest cost libsodium accepts; for test suites only.
    static PasswordHashing fastForTests();
};

/// The encoded Argon2id hash (salt and parameters included).
std::string hashPassword(const std::string& password, const PasswordHashing& cost);
bool verifyPassword(const std::string& encodedHash, const std::string& password);

/// A hash to verify against when the account does not exist, so that a
/// wrong address takes as long as a wrong password.
const std::string& decoyPasswordHash(const PasswordHashing& cost);

} // namespace pantrix::server
