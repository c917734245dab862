#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pantrix::server::testing {

/// Relays TCP connections from a loopback port to a target, and can cut
/// them: every open connection is closed and new ones are closed at once,
/// until restored. Stands between the service and its database.
class TcpRelay {
public:
    TcpRelay(std::string targetHost, int targetPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    int port() const { return listening; }
    void cut();
    void restore() { broken = false; }

private:
    void accept();
    void pump(int client, int server);

    std::string host;
    int target;
    int listener = -1;
    int listening = 0;
    std::atomic<bool> stopping{false};
    std::atomic<bool> broken{false};
    std::mutex lock;
    std::vector<int> open;
    std::vector<std::thread> pumps;
    std::thread accepting;
};

} // namespace pantrix::server::testing
