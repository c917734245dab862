#pragma once

#include <array>
#include <string>
#include <string_view>

namespace pantrix::server {

/// 32 random bytes as 64 hexadecimal digits; handed to the client once.
std::string newToken();

/// What the database keeps of a token: its BLAKE2b hash, never the token.
std::array<unsigned char, 32> tokenHash(std::string_view token);

} // namespace pantrix::server
