/*
 * Hashes and checks passwords with libsodium's Argon2id. Both hashPassword and verifyPassword hold
 * one of four shared slots while they work, so a fifth caller blocks until one is free.
 */
#include "server/passwords.h"

#include <sodium.h>

#include <mutex>
#include <semaphore>
#include <stdexcept>

namespace pantrix::server {

namespace {

// Each Argon2id run takes the cost's memory (64 MiB at the interactive
// setting); a few at a time keep a burst of logins from exhausting memory.
std::counting_semaphore<> hashingSlots(4);

// Ties a slot to a scope, so it is given back when hashing throws too. A copy would release a slot
// it had not acquired, hence no copying.
struct HashingSlot {
    HashingSlot() { hashingSlots.acquire(); }
    ~HashingSlot() { hashingSlots.release(); }
    HashingSlot(const HashingSlot&) = delete;
    HashingSlot& operator=(const HashingSlot&) = delete;
};

} // namespace

PasswordHashing PasswordHashing::interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordHashing PasswordHashing::fastForTests() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

std::string hashPassword(const std::string& password, const PasswordHashing& cost) {
    char out[crypto_pwhash_STRBYTES];
    const HashingSlot slot;
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.opsLimit, cost.memLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return out;
}

// Needs no cost argument, since the encoded hash carries its own parameters. A false result can
// also mean a malformed hash or too little memory.
bool verifyPassword(const std::string& encodedHash, const std::string& password) {
    const HashingSlot slot;
    return crypto_pwhash_str_verify(encodedHash.c_str(), password.data(), password.size()) == 0;
}

const std::string& decoyPasswordHash(const PasswordHashing& cost) {
    static std::once_flag once;
    static std::string decoy;
    // The first successful call fixes the decoy, and the cost passed by later calls is ignored. If
    // hashing throws, the flag stays unset and the next call tries again. hashPassword takes a
    // slot itself, so do not call this while holding one.
    std::call_once(once, [&] { decoy = hashPassword("no account has this password", cost); });
    return decoy;
}

} // namespace pantrix::server
