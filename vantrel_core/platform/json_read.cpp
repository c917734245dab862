/*
 * Reads typed fields out of parsed JSON and turns Qt values into JSON, throwing JsonTypeError when
 * the shape is wrong. Lookups by key go through `find`, which tells a missing key (nullptr) from a
 * parent that is not an object (throws). The require functions check the type before converting;
 * the optional ones first filter out absent and null keys and then hand over to their require
 * counterpart, so a wrong type fails with the same message on both paths.
 */
#include "json_read.h"

namespace json {

namespace {

[[noreturn]] void fail(const char* key, const char* expected)
{
    throw JsonTypeError(std::string("JSON key \"") + key + "\": expected " + expected);
}

const Json* find(const Json& object, const char* key)
{
    if (!object.is_object())
        throw JsonTypeError(std::string("expected a JSON object holding \"") + key + "\"");
    const auto it = object.find(key);
    // The pointer leads into `object`, so it is valid only while that document lives unchanged. A
    // key holding null still gives a pointer, not nullptr.
    return it == object.end() ? nullptr : &*it;
}

const Json& required(const Json& object, const char* key, const char* expected)
{
    const Json* value = find(object, key);
    if (!value)
        fail(key, expected);
    return *value;
}

} // namespace

QString toQString(const std::string& utf8)
{
    // The length is passed along, so a NUL character inside the text does not cut it short.
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string toStd(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

Json fromString(const QString& text)
{
    return Json(toStd(text));
}

Json fromString(const std::optional<QString>& text)
{
    return text ? fromString(*text) : Json(nullptr);
}

Json fromTime(const std::optional<UtcTime>& time)
{
    return time ? fromString(time->toIso()) : Json(nullptr);
}

void requireObject(const Json& value, const char* what)
{
    if (!value.is_object())
        throw JsonTypeError(std::string("expected a JSON object for ") + what);
}

QString requireString(const Json& object, const char* key)
{
    const Json& value = required(object, key, "a string");
    if (!value.is_string())
        fail(key, "a string");
    return toQString(value.get_ref<const std::string&>());
}

qint64 requireInt(const Json& object, const char* key)
{
    const Json& value = required(object, key, "an integer");
    // The parser stores non-negative integers as unsigned, so ordinary positive numbers arrive
    // here. 9223372036854775808 is one past the qint64 maximum and throws instead of wrapping to a
    // negative number.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            fail(key, "an integer in range");
        return qint64(u);
    }
    // A number written with a fraction or exponent, such as 1.0, is held as a float and is
    // rejected here, even when its value is whole.
    if (!value.is_number_integer())
        fail(key, "an integer");
    return value.get<qint64>();
}

bool requireBool(const Json& object, const char* key)
{
    const Json& value = required(object, key, "a boolean");
    if (!value.is_boolean())
        fail(key, "a boolean");
    return value.get<bool>();
}

// Gives a reference into `object` without copying, so the caller must keep the document alive
// while using it.
const Json& requireArray(const Json& object, const char* key)
{
    const Json& value = required(object, key, "an array");
    if (!value.is_array())
        fail(key, "an array");
    return value;
}

const Json& requireObjectAt(const Json& object, const char* key)
{
    const Json& value = required(object, key, "an object");
    if (!value.is_object())
        fail(key, "an object");
    return value;
}

std::optional<QString> optionalString(const Json& object, const char* key)
{
    const Json* value = find(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    return requireString(object, key);
}

std::optional<qint64> optionalInt(const Json& object, const char* key)
{
    const Json* value = find(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    return requireInt(object, key);
}

std::optional<bool> optionalBool(const Json& object, const char* key)
{
    const Json* value = find(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    return requireBool(object, key);
}

std::optional<UtcTime> optionalTime(const Json& object, const char* key)
{
    const auto text = optionalString(object, key);
    if (!text)
        return std::nullopt;
    const auto time = UtcTime::parseIso(*text);
    if (!time)
        fail(key, "an ISO-8601 time");
    return time;
}

bool has(const Json& object, const char* key)
{
    // Throws, rather than giving false, when `object` is not a JSON object.
    return find(object, key) != nullptr;
}

} // namespace json
