#pragma once

#include "vantrel_core/platform/json_read.h"

#include <string>

namespace json {

/// Parses a JSON text into the same document as `Json::parse(text, nullptr, false)`
/// (a discarded value when the text is not valid JSON), but builds each object
/// once its members are known, so that large documents are not copied while
/// their objects grow.
Json parseOrDiscarded(std::string&& text);

} // namespace json
