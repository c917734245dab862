#pragma once

#include "vantrel_core/platform/utc_time.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>

using Json = nlohmann::ordered_json;

/// A JSON value lacks a required key, or a value has the wrong JSON type or form.
/// Every `fromJson` throws it; no partial record is ever built.
class JsonTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A text or value is well-typed but not one of the accepted forms (for example an unknown tag).
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace json {

QString toQString(const std::string& utf8);
std::string toStd(const QString& text);

/// A string value; none becomes null.
Json fromString(const QString& text);
Json fromString(const std::optional<QString>& text);
/// A time in the ISO-8601 form of `UtcTime::toIso`; none becomes null.
Json fromTime(const std::optional<UtcTime>& time);

/// Throws unless `value` is a JSON object; `what` names it in the message.
void requireObject(const Json& value, const char* what);

QString requireString(const Json& object, const char* key);
qint64 requireInt(const Json& object, const char* key);
bool requireBool(const Json& object, const char* key);
/// The array or object under `key`.
const Json& requireArray(const Json& object, const char* key);
const Json& requireObjectAt(const Json& object, const char* key);

/// Optional values: an absent key or null gives none; any other type throws.
std::optional<QString> optionalString(const Json& object, const char* key);
std::optional<qint64> optionalInt(const Json& object, const char* key);
std::optional<bool> optionalBool(const Json& object, const char* key);
/// An ISO-8601 instant; a text that is not one throws.
std::optional<UtcTime> optionalTime(const Json& object, const char* key);

/// True when the key is present (null or not).
bool has(const Json& object, const char* key);

} // namespace json
