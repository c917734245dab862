/*
 * Turns request input into checked values and refuses bad input by throwing. A BodyReader parses
 * the body once in its constructor, and its accessors then look up one key at a time, check the
 * JSON type and build messages with the key's full path. Names and notes are trimmed before they
 * are judged, so length limits apply to the trimmed text. Ids and versions that arrive as text go
 * through the free parsing functions instead, which require the whole text to be a number.
 */
#include "server/validation.h"

#include "server/api_error.h"
#include "server/text.h"

#include <charconv>

namespace pantrix::server {

BodyReader::BodyReader(const std::string& body) {
    if (body.empty()) throw badRequest("The request needs a JSON body.");
    // The parser takes a NUL byte for the end of the text and would ignore
    // whatever follows; JSON text never holds one.
    if (body.find('\0') != std::string::npos)
        throw ApiError(400, "invalid_json", "The request body is not valid JSON.");
    try {
        value = nlohmann::json::parse(body);
    } catch (const nlohmann::json::exception&) {
        // Not only syntax errors: a number too large for a double is refused as well.
        throw ApiError(400, "invalid_json", "The request body is not valid JSON.");
    }
    if (!value.is_object()) throw badRequest("The request body must be a JSON object.");
}

BodyReader::BodyReader(nlohmann::json object, std::string prefix)
    : value(std::move(object)), prefix(std::move(prefix)) {}

bool BodyReader::has(const char* key) const { return value.contains(key); }

// The prefix makes nested keys readable: with prefix "item." the key "name" is reported as
// "item.name".
std::string BodyReader::label(const char* key) const { return "\"" + prefix + key + "\""; }

// The returned reference points into this reader's own JSON value, so it must not outlive the
// reader.
const nlohmann::json& BodyReader::member(const char* key) const {
    const auto it = value.find(key);
    if (it == value.end()) throw badRequest("The request is missing " + label(key) + ".");
    return *it;
}

// Callers check is_string() first, because get<std::string>() throws nlohmann's type_error, not an
// ApiError, for another JSON type.
std::string BodyReader::textOf(const nlohmann::json& v, const char* key) const {
    auto text = v.get<std::string>();
    // "\u0000" in JSON: PostgreSQL cannot store it and SQLite would keep it
    // where no other client expects one.
    if (text.find('\0') != std::string::npos)
        throw badRequest(label(key) + " cannot contain the character U+0000.");
    return text;
}

std::string BodyReader::requireString(const char* key) const {
    const auto& v = member(key);
    if (!v.is_string()) throw badRequest(label(key) + " must be text.");
    return textOf(v, key);
}

std::string BodyReader::requireName(const char* key) const { return validName(requireString(key)); }

std::string BodyReader::requireName(const TextLimit& limit, const char* key) const {
    auto name = requireName(key);
    withinLimit(name, limit);
    return name;
}

// Returns the very reference it was given, so a temporary passed in must not be kept through the
// result. A text of exactly limit.length code points passes.
const std::string& withinLimit(const std::string& text, const TextLimit& limit) {
    if (codePoints(text) > limit.length)
        throw ApiError(400, "text_too_long", std::string(limit.what) + " can be at most " +
                                                 std::to_string(limit.length) + " characters.");
    return text;
}

std::int64_t BodyReader::requireInteger(const char* key) const {
    const auto& v = member(key);
    // A number written with a fraction or exponent, such as 1.0, is parsed as a float and refused
    // here.
    if (!v.is_number_integer()) throw badRequest(label(key) + " must be a whole number.");
    // The parser stores non-negative integers as unsigned. Without this check 9223372036854775808,
    // one above INT64_MAX, would turn negative in the conversion below.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
        throw badRequest(label(key) + " is too large.");
    return v.get<std::int64_t>();
}

std::optional<bool> BodyReader::optionalBool(const char* key) const {
    if (!has(key)) return std::nullopt;
    const auto& v = value.at(key);
    if (!v.is_boolean()) throw badRequest(label(key) + " must be true or false.");
    return v.get<bool>();
}

std::optional<std::string> BodyReader::optionalText(const char* key) const {
    if (!has(key)) return std::nullopt;
    const auto& v = value.at(key);
    if (v.is_null()) return std::string();
    if (!v.is_string()) throw badRequest(label(key) + " must be text.");
    return textOf(v, key);
}

std::optional<BodyReader> BodyReader::optionalObject(const char* key) const {
    if (!has(key)) return std::nullopt;
    const auto& v = value.at(key);
    if (!v.is_object()) throw badRequest(label(key) + " must be an object.");
    // The child gets a copy of the object and a longer prefix, so labels stay complete at any
    // depth: "a." followed by "b" becomes "a.b.".
    return BodyReader(v, prefix + key + ".");
}

std::optional<std::string> BodyReader::nullableString(const char* key) const {
    if (!has(key) || value.at(key).is_null()) return std::nullopt;
    const auto& v = value.at(key);
    if (!v.is_string()) throw badRequest(label(key) + " must be text or null.");
    return textOf(v, key);
}

std::string validName(const std::string& raw) {
    auto name = trimmed(raw);
    if (name.empty()) throw ApiError(400, "invalid_name", "A name cannot be empty.");
    return name;
}

std::optional<std::string> normalizedNotes(const std::string& raw) {
    auto notes = trimmed(raw);
    if (notes.empty()) return std::nullopt;
    return notes;
}

std::optional<std::int64_t> parseId(const std::string& text) {
    // Eighteen digits reach at most 999999999999999999, which fits in 64 signed bits. Leading
    // zeros count towards the length, and "007" reads as 7.
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::int64_t id = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (ec != std::errc() || end != text.data() + text.size() || id <= 0) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    return id;
}

std::int64_t parseVersionParameter(const std::string& text, bool present) {
    if (!present) throw badRequest("The request is missing the \"version\" parameter.");
    std::int64_t version = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), version);
    // Comparing end with the end of the text refuses trailing characters: "12x" stops at the x.
    // Unlike parseId, zero and negative numbers are accepted.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        throw badRequest("The \"version\" parameter must be a whole number.");
    return version;
}

} // namespace pantrix::server
