#pragma once

// Helpers shared by the fuzz targets: turning the raw input into the text or
// JSON a decoder reads, and stopping loudly when a property does not hold.

#include "vantrel_core/platform/json_read.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace fuzz {

inline std::string bytes(const std::uint8_t* data, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

inline QString text(const std::uint8_t* data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

/// The input read as JSON the way the app reads it, or none when it is not JSON.
inline std::optional<Json> json(const std::uint8_t* data, std::size_t size)
{
    Json value = Json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

/// Stops the run: a decoded value broke a property that must hold.
[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

inline void check(bool holds, const char* what)
{
    if (!holds)
        fail(what);
}

} // namespace fuzz
