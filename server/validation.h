#pragma once

#include "vantrel_core/service_limits.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace pantrix::server {

/// The longest a kind of text may be, in characters (code points), and how
/// a refusal names it.
struct TextLimit {
    std::size_t length;
    const char* what;
};

inline constexpr TextLimit listNameLimit{limits::listNameLength, "A list name"};
inline constexpr TextLimit storeNameLimit{limits::storeNameLength, "A store name"};
inline constexpr TextLimit sectionNameLimit{limits::sectionNameLength, "A section name"};
inline constexpr TextLimit itemNameLimit{limits::itemNameLength, "An item name"};
inline constexpr TextLimit itemNotesLimit{limits::itemNotesLength, "Notes"};

/// The text, refused with a 400 "text_too_long" when it is longer than the limit.
const std::string& withinLimit(const std::string& text, const TextLimit& limit);

/// Reads a request body that must be a JSON object; every failure is a 400
/// ApiError whose message names the key at fault.
class BodyReader {
public:
    explicit BodyReader(const std::string& body);

    bool has(const char* key) const;
    std::string requireString(const char* key) const;
    /// A trimmed, non-empty name.
    std::string requireName(const char* key = "name") const;
    /// The same, refused when longer than the limit.
    std::string requireName(const TextLimit& limit, const char* key = "name") const;
    std::int64_t requireInteger(const char* key) const;
    std::int64_t requireVersion() const { return requireInteger("version"); }
    std::optional<bool> optionalBool(const char* key) const;
    /// Absent gives none; null gives an empty text.
    std::optional<std::string> optionalText(const char* key) const;
    /// A nested object, or none when the key is absent.
    std::optional<BodyReader> optionalObject(const char* key) const;
    /// A string or null; an absent key reads as null.
    std::optional<std::string> nullableString(const char* key) const;

private:
    explicit BodyReader(nlohmann::json object, std::string prefix);
    const nlohmann::json& member(const char* key) const;
    std::string label(const char* key) const;
    /// A text member, refused when it holds U+0000.
    std::string textOf(const nlohmann::json& v, const char* key) const;

    nlohmann::json value;
    std::string prefix;
};

/// A name as stored: trimmed; refused with a 400 when empty.
std::string validName(const std::string& raw);

/// Notes as stored: trimmed, none when empty.
std::optional<std::string> normalizedNotes(const std::string& raw);

/// The decimal id in a path or body, or none when the text is not one
/// (such an id names no record).
std::optional<std::int64_t> parseId(const std::string& text);

/// The "version" query parameter of a guarded delete.
std::int64_t parseVersionParameter(const std::string& text, bool present);

} // namespace pantrix::server
