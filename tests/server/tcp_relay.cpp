/*
 * Passes bytes between clients on a loopback port and a target server, with a way to break the
 * connections on demand. One thread accepts clients and opens a matching connection to the target;
 * each pair then gets its own pump thread. The broken flag and the list of open sockets connect
 * cut with these threads.
 */
#include "tcp_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace pantrix::server::testing {

namespace {

// Takes a numeric IPv4 address, since inet_pton does not resolve names; gives -1 when the
// connection fails.
int connectTo(const std::string& host, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

TcpRelay::TcpRelay(std::string targetHost, int targetPort) : host(std::move(targetHost)), target(targetPort) {
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at 0, so the system picks one and getsockname reads it back.
    socklen_t size = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener, 64) != 0)
        throw std::runtime_error("the relay cannot listen");
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    listening = ntohs(address.sin_port);
    accepting = std::thread([this] { accept(); });
}

// The accepting thread is joined before the pumps because it adds to that vector.
TcpRelay::~TcpRelay() {
    stopping = true;
    cut();
    ::shutdown(listener, SHUT_RDWR);
    accepting.join();
    ::close(listener);
    for (auto& pump : pumps) pump.join();
}

// Sets the flag first, so a pair registered just afterwards still ends in pump. Sockets are only
// shut down here; their pump closes them.
void TcpRelay::cut() {
    broken = true;
    std::lock_guard hold(lock);
    for (const int fd : open) ::shutdown(fd, SHUT_RDWR);
}

void TcpRelay::accept() {
    while (!stopping) {
        pollfd fd{listener, POLLIN, 0};
        // The 50 ms limit lets the loop notice stopping without a new client.
        if (::poll(&fd, 1, 50) <= 0) continue;
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        const int server = broken ? -1 : connectTo(host, target);
        if (server < 0) {
            ::close(client);
            continue;
        }
        std::lock_guard hold(lock);
        open.push_back(client);
        open.push_back(server);
        pumps.emplace_back([this, client, server] { pump(client, server); });
    }
}

void TcpRelay::pump(int client, int server) {
    char buffer[16384];
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    bool running = true;
    while (running && !broken) {
        if (::poll(fds, 2, 50) <= 0) continue;
        for (int i = 0; i < 2 && running; ++i) {
            if (!fds[i].revents) continue;
            const auto got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got <= 0 || ::send(fds[1 - i].fd, buffer, static_cast<std::size_t>(got), MSG_NOSIGNAL) != got)
                running = false;
        }
    }
    // Closing and erasing share one lock, so cut cannot shut down a reused descriptor number.
    std::lock_guard hold(lock);
    for (const int fd : {client, server}) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        open.erase(std::remove(open.begin(), open.end(), fd), open.end());
    }
}

} // namespace pantrix::server::testing
