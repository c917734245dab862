/*
 * Makes random tokens and hashes token text with libsodium; the unkeyed hash covers the
 * hexadecimal characters as given, not the 32 bytes they spell.
 */
#include "server/tokens.h"

#include "server/text.h"

#include <sodium.h>

namespace pantrix::server {

std::string newToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return toHex(bytes, sizeof bytes);
}

std::array<unsigned char, 32> tokenHash(std::string_view token) {
    std::array<unsigned char, 32> hash{};
    crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    return hash;
}

} // namespace pantrix::server
