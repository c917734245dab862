/*
 * Talks to the service through a bare socket, so that tests decide on every byte sent and see the
 * answer as it arrives. Received bytes collect in one buffer, pending; answer takes a complete
 * response off its front and leaves the rest for the next call, which lets one connection carry
 * several requests. The free functions at the end build the text of a request and compress a body
 * for it.
 */
#include "raw_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace pantrix::server::testing {

RawConnection::RawConnection(int port) {
    // Writing to a connection the service has closed would otherwise raise SIGPIPE and end the
    // whole test program. The setting holds for the process, not just for this connection.
    std::signal(SIGPIPE, SIG_IGN);
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        // With -1, open() reports the failure and the destructor does not close the descriptor a
        // second time.
        fd = -1;
        return;
    }
    // Turns off the batching of small writes, so that a request sent in pieces reaches the service
    // in pieces.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

RawConnection::~RawConnection() {
    if (fd >= 0) ::close(fd);
}

bool RawConnection::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        pollfd p{fd, POLLOUT, 0};
        // The 20 seconds apply to each wait and not to the whole text, so a slow but steady reader
        // does not fail.
        if (::poll(&p, 1, 20000) <= 0) return false;
        const auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        // The system may take only part of the bytes; the loop goes on from there.
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Does a single read and appends it to pending. Time running out, a closed connection and an error
// all give false, so callers cannot tell them apart.
bool RawConnection::fill(std::chrono::steady_clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    // A negative time-out would make poll wait without end, so a deadline that has passed is
    // caught first.
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[16384];
    const auto n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(n));
    return true;
}

std::optional<RawAnswer> RawConnection::answer(std::chrono::milliseconds patience) {
    // One deadline covers head and body together, so a trickled answer cannot stretch the wait.
    const auto until = std::chrono::steady_clock::now() + patience;
    std::size_t end;
    while ((end = pending.find("\r\n\r\n")) == std::string::npos)
        if (!fill(until)) return std::nullopt;
    RawAnswer answer;
    const std::string head = pending.substr(0, end);
    // The 4 skips the blank line that ends the head; what remains is the body and perhaps the next
    // answer.
    pending.erase(0, end + 4);
    std::size_t lineEnd = head.find("\r\n");
    const std::string statusLine = head.substr(0, lineEnd);
    // "HTTP/1.1 200" is 12 characters long, with the three digits of the status starting at
    // position 9.
    if (statusLine.size() < 12) return std::nullopt;
    answer.status = std::stoi(statusLine.substr(9, 3));
    while (lineEnd != std::string::npos) {
        const auto start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const auto line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        // Header names are case-insensitive, so they are lowered for the lookup below. The cast to
        // unsigned char is needed because tolower is undefined for negative values.
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        // A header that appears more than once keeps its last value.
        answer.headers[name] = value;
    }
    // The length alone says where the body ends; without the header the body is taken as empty.
    const auto length = answer.headers.count("content-length")
                            ? std::stoul(answer.headers["content-length"]) : 0ul;
    while (pending.size() < length)
        if (!fill(until)) return std::nullopt;
    answer.body = pending.substr(0, length);
    pending.erase(0, length);
    return answer;
}

bool RawConnection::closedByService(std::chrono::milliseconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buffer[4096];
        const auto n = ::recv(fd, buffer, sizeof buffer, 0);
        // Both an orderly close and a reset count as closed.
        if (n <= 0) return true;
        // Data still arriving does not answer the question: it is kept for a later call of answer,
        // and the wait goes on.
        pending.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string rawRequest(const std::string& method, const std::string& path, const std::string& headLines,
                       const std::string& body) {
    // Only the Host header is added. Callers must give Content-Length or Transfer-Encoding
    // themselves, which lets them announce a length that is not true.
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headLines + "\r\n" + body;
}

std::string gzipped(const std::string& bytes) {
    z_stream stream{};
    // 15 is the largest window size; adding 16 asks zlib for a gzip header and trailer instead of
    // its own format.
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives an upper limit for the output, so a single call with Z_FINISH has room to
    // complete.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts off the unused part of the buffer.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

} // namespace pantrix::server::testing
