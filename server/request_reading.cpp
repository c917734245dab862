/*
 * Turns the bytes or the parsed message of an HTTP request into an HttpRequest, or into the
 * Refusal to answer with. readRequest drives the parser under the size limits and passes the
 * finished message to toRequest, which checks the header, splits the target, copies the fields and
 * finally decodes the body. The optional Refusal that the checks return is empty when the request
 * may go on. The gzip functions at the end of the path serve the answer instead: acceptsGzip reads
 * what the client admits and gzipCompress packs the data.
 */
#include "server/request_reading.h"

#include "server/beast_request.h"
#include "server/text.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>

namespace pantrix::server {

namespace http = boost::beast::http;

namespace {

// The -1 for a character that is no hex digit lets percentDecoded tell a malformed sequence from a
// zero digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX sequences decoded; a malformed one stays as written.
std::string percentDecoded(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie inside the text, so a trailing "%4" is copied as it stands. "%41"
        // gives 4 * 16 + 1 = 65, the letter A, and the extra step of 2 skips its digits. The
        // output is not scanned again: "%2541" becomes "%41".
        if (c == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(plusIsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

std::string_view trimmedView(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && lowerAscii(a) == lowerAscii(b);
}

} // namespace

bool HttpRequest::has_header(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return sameIgnoringCase(h.first, name); });
}

// Header names match in any case and the first match wins. A missing header and an empty one both
// give an empty string; has_header tells them apart.
std::string HttpRequest::get_header_value(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (sameIgnoringCase(key, name)) return value;
    return {};
}

bool HttpRequest::has_param(std::string_view name) const {
    return std::any_of(params.begin(), params.end(), [&](const auto& p) { return p.first == name; });
}

// Unlike header names, parameter names are compared exactly, after decoding. With a repeated name
// the first value is returned.
std::string HttpRequest::get_param_value(std::string_view name) const {
    for (const auto& [key, value] : params)
        if (key == name) return value;
    return {};
}

Refusal bodyTooLarge() { return {413, "body_too_large", "The request is too large."}; }

Refusal headersTooLarge() {
    return {431, "headers_too_large", "The request headers are too large."};
}

Refusal unreadableRequest() { return {400, "bad_request", "The request could not be understood."}; }

std::optional<Refusal> checkContentEncoding(std::string_view encoding) {
    const auto coding = lowerAscii(trimmedView(encoding));
    if (coding.empty() || coding == "identity" || coding == "gzip" || coding == "x-gzip" ||
        coding == "deflate")
        return std::nullopt;
    return Refusal{415, "unsupported_encoding",
                   "The request body must be sent uncompressed or with gzip."};
}

std::optional<Refusal> decodeBody(std::string_view encoding, std::string& body, std::size_t limit) {
    const auto coding = lowerAscii(trimmedView(encoding));
    if (coding.empty() || coding == "identity") return std::nullopt;
    // Past this check only gzip, x-gzip and deflate remain. It is repeated here so that the
    // function also holds when called without checkHeader before it.
    if (auto refused = checkContentEncoding(coding)) return refused;
    z_stream stream{};
    // 32 + 15: a gzip or a zlib header, whichever the body starts with.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) return unreadableRequest();
    // Inflating reads straight from body, so the output is gathered in a separate string and body
    // is replaced only after success. On a refusal body keeps its encoded bytes.
    stream.next_in = reinterpret_cast<Bytef*>(body.data());
    stream.avail_in = static_cast<uInt>(body.size());
    std::string out;
    char chunk[16 * 1024];
    std::optional<Refusal> refusal;
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        const int status = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = sizeof chunk - stream.avail_out;
        // Checked before appending, so out never grows past the limit and at most one chunk is
        // inflated beyond it. With a limit of 256 KiB, 16 full chunks of 16 KiB just fit and one
        // more byte is refused.
        if (out.size() + produced > limit) {
            refusal = bodyTooLarge();
            break;
        }
        out.append(chunk, produced);
        if (status == Z_STREAM_END) {
            if (stream.avail_in != 0) refusal = unreadableRequest();  // bytes after the end
            break;
        }
        if (status != Z_OK || (produced == 0 && stream.avail_in == 0)) {
            refusal = unreadableRequest();  // corrupt or cut short
            break;
        }
    }
    // Every way out of the loop is a break, so that zlib's state is released here on success and
    // refusal alike.
    inflateEnd(&stream);
    if (!refusal) body = std::move(out);
    return refusal;
}

// For "/a%20b?x=1+2&y" the path is "/a b" and the parameters are x = "1 2" and y = "". A plus sign
// means a space only in the query, hence the different flag for the path.
bool splitTarget(std::string_view target, HttpRequest& request) {
    if (target.empty() || target.front() != '/') return false;
    const auto question = target.find('?');
    request.path = percentDecoded(target.substr(0, question), false);
    request.params.clear();
    if (question == std::string_view::npos) return true;
    auto query = target.substr(question + 1);
    if (const auto hash = query.find('#'); hash != std::string_view::npos) query = query.substr(0, hash);
    while (!query.empty()) {
        const auto amp = query.find('&');
        // Pairs are cut at "&" and "=" before decoding, so an encoded %26 or %3D stays part of a
        // name or value. Only the first "=" divides: "a=b=c" gives a the value "b=c".
        const auto pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) continue;
        const auto eq = pair.find('=');
        request.params.emplace_back(
            percentDecoded(pair.substr(0, eq), true),
            eq == std::string_view::npos ? std::string() : percentDecoded(pair.substr(eq + 1), true));
    }
    return true;
}

bool acceptsGzip(std::string_view acceptEncoding) {
    while (!acceptEncoding.empty()) {
        const auto comma = acceptEncoding.find(',');
        auto item = acceptEncoding.substr(0, comma);
        acceptEncoding = comma == std::string_view::npos ? std::string_view()
                                                         : acceptEncoding.substr(comma + 1);
        std::string_view quality;
        if (const auto semi = item.find(';'); semi != std::string_view::npos) {
            quality = trimmedView(item.substr(semi + 1));
            item = item.substr(0, semi);
        }
        const auto coding = lowerAscii(trimmedView(item));
        if (coding != "gzip" && coding != "x-gzip" && coding != "*") continue;
        // A quality of zero means "not acceptable", so "gzip;q=0" is passed over and the search
        // goes on with the next item. Without a q value the coding counts as accepted.
        if (quality.size() > 2 && (quality[0] == 'q' || quality[0] == 'Q') && quality[1] == '=') {
            const std::string value(quality.substr(2));
            if (std::strtod(value.c_str(), nullptr) <= 0) continue;
        }
        return true;
    }
    return false;
}

std::string gzipCompress(std::string_view data) {
    z_stream stream{};
    // Level 1: most of the saving at a fraction of the time of the higher levels.
    if (deflateInit2(&stream, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::string out;
    // deflateBound gives the largest size the output can reach, so a single deflate call with
    // Z_FINISH can complete without a loop. The string is then cut to the bytes really written.
    out.resize(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // An empty string signals failure. It cannot be mistaken for a result, since even empty input
    // yields a gzip header and trailer.
    return status == Z_STREAM_END ? out : std::string();
}

Refusal refusalFor(const boost::beast::error_code& error) {
    if (error == http::error::body_limit) return bodyTooLarge();
    if (error == http::error::header_limit) return headersTooLarge();
    return unreadableRequest();
}

// Needs only the header fields, so it can run before the body is complete. "chunked" is the one
// transfer encoding let through; anything else is refused with 400, an unknown content encoding
// with 415.
std::optional<Refusal> checkHeader(const BeastRequest& message) {
    if (const auto te = message.find(http::field::transfer_encoding); te != message.end()) {
        if (!sameIgnoringCase(trimmedView(std::string_view(te->value().data(), te->value().size())),
                              "chunked"))
            return unreadableRequest();
    }
    const auto ce = message.find(http::field::content_encoding);
    if (ce == message.end()) return std::nullopt;
    return checkContentEncoding(std::string_view(ce->value().data(), ce->value().size()));
}

// Consumes the message. The request may be a reused one: its parameters and headers are cleared
// before they are filled. After a refusal it can be left partly filled and should not be used.
std::optional<Refusal> toRequest(BeastRequest&& message, const ReadLimits& limits,
                                 HttpRequest& request) {
    if (auto refused = checkHeader(message)) return refused;
    const auto target = message.target();
    if (!splitTarget(std::string_view(target.data(), target.size()), request))
        return unreadableRequest();
    const auto method = message.method_string();
    request.method.assign(method.data(), method.size());
    request.headers.clear();
    for (const auto& field : message)
        request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    request.body = std::move(message.body());
    // Comes last because it looks up the encoding in the headers just copied and works on the body
    // just moved. The Content-Encoding header stays in the request although the body is now plain.
    return decodeBody(request.get_header_value("Content-Encoding"), request.body, limits.bodyBytes);
}

// Each return sets exactly one of the request, the refusal or the incomplete flag. Bytes that
// follow a complete request are not looked at.
ReadResult readRequest(std::string_view bytes, const ReadLimits& limits) {
    ReadResult result;
    http::request_parser<http::string_body> parser;
    parser.header_limit(static_cast<std::uint32_t>(limits.headerBytes));
    parser.body_limit(limits.bodyBytes);
    // Eager parsing lets one put go on from the header into the body instead of stopping between
    // them.
    parser.eager(true);
    boost::beast::error_code error;
    bool headerChecked = false;
    while (!parser.is_done()) {
        const auto used = parser.put(boost::asio::buffer(bytes.data(), bytes.size()), error);
        bytes.remove_prefix(used);
        if (error && error != http::error::need_more) {
            result.refusal = refusalFor(error);
            return result;
        }
        // The parser wants bytes that are not there (it must never be given
        // the same ones again), or made no progress: the request was cut short.
        if (error == http::error::need_more || (!parser.is_done() && (used == 0 || bytes.empty()))) {
            result.incomplete = true;
            return result;
        }
        if (parser.is_header_done() && !headerChecked) {
            headerChecked = true;
            if (auto refused = checkHeader(parser.get())) {
                result.refusal = refused;
                return result;
            }
        }
    }
    HttpRequest request;
    if (auto refused = toRequest(parser.release(), limits, request)) {
        result.refusal = refused;
        return result;
    }
    result.request = std::move(request);
    return result;
}

} // namespace pantrix::server
