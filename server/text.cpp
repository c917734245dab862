/*
 * Text helpers for trimming, ASCII lowercasing, measuring UTF-8, and writing times and bytes as
 * strings. Trimming and both length counts walk the text through one decoder, which advances at
 * least one byte per call, so their loops end even on malformed input. Times are split into days
 * and a rest, and the days become a calendar date by integer arithmetic alone.
 */
#include "server/text.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace pantrix::server {

namespace {

struct Decoded {
    char32_t codePoint;
    std::size_t size;
};

// Decodes one UTF-8 sequence; the JSON parser has already rejected invalid
// input, so a malformed byte only needs to be stepped over.
Decoded decodeAt(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // Joins the next `n` bytes, six bits from each, or gives nothing if the text ends early or a
    // byte is not of the form 10xxxxxx.
    auto continuation = [&](std::size_t n) -> std::optional<char32_t> {
        char32_t value = 0;
        for (std::size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size()) return std::nullopt;
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return std::nullopt;
            value = (value << 6) | (c & 0x3F);
        }
        return value;
    };
    if (b < 0x80) return {b, 1};
    if ((b & 0xE0) == 0xC0) {
        // For the bytes C3 A9, the lead gives 3, shifted to 0xC0, and the second gives 0x29: code
        // point 0xE9, size 2.
        if (auto rest = continuation(1)) return {char32_t(b & 0x1F) << 6 | *rest, 2};
    } else if ((b & 0xF0) == 0xE0) {
        if (auto rest = continuation(2)) return {char32_t(b & 0x0F) << 12 | *rest, 3};
    } else if ((b & 0xF8) == 0xF0) {
        if (auto rest = continuation(3)) return {char32_t(b & 0x07) << 18 | *rest, 4};
    }
    return {0xFFFD, 1};
}

bool isSpace(char32_t c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    // Counts from 0000-03-01 instead. Starting years in March puts the leap day last, so it does
    // not shift the months before it.
    z += 719468;
    // An era is 400 years, or 146097 days. The adjustment rounds negative values down, so the day
    // within the era is never negative.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0. For day 0 of the epoch, the year is 1969, `doy` is 306 and
    // `mp` is 10, which gives January 1; the last step then makes the year 1970.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
}

} // namespace

std::string trimmed(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const auto d = decodeAt(text, begin);
        if (!isSpace(d.codePoint)) break;
        begin += d.size;
    }
    // `end` moves only past non-space characters, so inner spaces stay: " a b " gives begin 1, end
    // 4 and "a b". Text of spaces alone gives an empty string.
    std::size_t end = begin;
    for (std::size_t i = begin; i < text.size();) {
        const auto d = decodeAt(text, i);
        i += d.size;
        if (!isSpace(d.codePoint)) end = i;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    // Bytes of multi-byte characters fall outside A to Z, so UTF-8 text stays intact.
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::size_t utf16Length(std::string_view utf8) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto d = decodeAt(utf8, i);
        // Code points from 0x10000 up need a surrogate pair in UTF-16, so one such emoji counts 2
        // here but 1 in codePoints().
        length += d.codePoint >= 0x10000 ? 2 : 1;
        i += d.size;
    }
    return length;
}

std::size_t codePoints(std::string_view utf8) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        i += decodeAt(utf8, i).size;
        ++length;
    }
    return length;
}

std::string isoTime(Micros micros) {
    constexpr std::int64_t perDay = 86'400'000'000;
    std::int64_t days = micros / perDay;
    std::int64_t rest = micros % perDay;
    // Division truncates toward zero, so times before 1970 borrow a day: -1 becomes day -1 with
    // 86399999999 left, or 1969-12-31T23:59:59.999999Z.
    if (rest < 0) {
        rest += perDay;
        --days;
    }
    std::int64_t year;
    unsigned month, day;
    civilFromDays(days, year, month, day);
    const auto seconds = rest / 1'000'000;
    const auto fraction = rest % 1'000'000;
    char buffer[48];
    // Whole milliseconds get three decimals, anything finer six: 1500000 ends in 01.500Z and
    // 1500001 in 01.500001Z.
    if (fraction % 1000 == 0)
        std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ",
                      static_cast<long long>(year), month, day,
                      static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60),
                      static_cast<long long>(seconds % 60),
                      static_cast<long long>(fraction / 1000));
    else
        std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%06lldZ",
                      static_cast<long long>(year), month, day,
                      static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60),
                      static_cast<long long>(seconds % 60), static_cast<long long>(fraction));
    return buffer;
}

std::string toHex(const unsigned char* data, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // The high four bits come first, so 0xAF becomes "af".
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 0x0F]);
    }
    return out;
}

} // namespace pantrix::server
