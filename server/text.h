#pragma once

#include "server/service_clock.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace pantrix::server {

/// The text without leading and trailing white space (ASCII and Unicode
/// spaces, as the app trims).
std::string trimmed(std::string_view text);

/// ASCII letters lowered; other characters unchanged.
std::string lowerAscii(std::string_view text);

/// Length in UTF-16 code units, the measure the app uses for text.
std::size_t utf16Length(std::string_view utf8);

/// Length in characters (Unicode code points).
std::size_t codePoints(std::string_view utf8);

/// ISO-8601 UTC text with milliseconds and "Z"; three more digits follow when
/// the instant has a microsecond part.
std::string isoTime(Micros micros);

/// Lowercase hexadecimal digits of the bytes.
std::string toHex(const unsigned char* data, std::size_t size);

} // namespace pantrix::server
