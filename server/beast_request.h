#pragma once
// The step from Beast's parsed message to the service's request, shared by
// the connections and by readRequest().

#include "server/request_reading.h"

#include <boost/beast/core/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

namespace pantrix::server {

using BeastRequest = boost::beast::http::request<boost::beast::http::string_body>;

/// The refusal for a failed read (too large, unreadable).
Refusal refusalFor(const boost::beast::error_code& error);

/// What the header alone already refuses: an unknown content or transfer
/// encoding. Checked before any of the body is read.
std::optional<Refusal> checkHeader(const BeastRequest& message);

/// Moves the message into a request, decoding its body within the limit.
std::optional<Refusal> toRequest(BeastRequest&& message, const ReadLimits& limits,
                                 HttpRequest& request);

} // namespace pantrix::server
