#pragma once

#include "server/http_message.h"
#include "server/request_reading.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace pantrix::server {

struct HttpServerSettings {
    ReadLimits limits;
    /// From the first byte awaited (an idle keep-alive connection too) to
    /// the end of the header.
    std::chrono::milliseconds headerTimeout = std::chrono::seconds(10);
    /// For the whole body once the header is in.
    std::chrono::milliseconds bodyTimeout = std::chrono::seconds(30);
    std::chrono::milliseconds writeTimeout = std::chrono::seconds(30);
    int ioThreads = 2;
    /// Answers longer than this go out gzipped to a client that accepts it.
    std::size_t compressAbove = 1024;
    /// TLS: both paths, or neither for plain HTTP.
    std::string certificatePath;
    std::string privateKeyPath;
};

/// Sends the answer to one request. Call it once, from any thread, now or
/// later; later calls are ignored. The connection waits without a thread.
using Respond = std::function<void(HttpResponse)>;
/// Runs on an I/O thread for each request that was read whole: it must hand
/// any slow work elsewhere.
using RequestHandler = std::function<void(HttpRequest, Respond)>;
/// The answer for a request refused while it was read.
using RefusalWriter = std::function<HttpResponse(const Refusal&)>;

/// An event-driven HTTP/1.1 server (Boost.Beast over Asio): a few I/O
/// threads serve every connection; an idle or slow connection costs memory,
/// never a thread.
class HttpServer {
public:
    /// Loads the certificate when one is set (throws when it cannot).
    HttpServer(HttpServerSettings settings, RequestHandler handler, RefusalWriter refusals);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    /// Binds and listens; port 0 picks a free port. Returns the bound port.
    int bind(const std::string& host, int port);
    /// Serves on the I/O threads (the calling one among them) until stop().
    void run();
    /// Ends run(); connections are dropped. Safe from any thread, also before run().
    void stop();
    bool usesTls() const;
    /// Connections open at this moment.
    std::size_t openConnections() const;

    /// Calls the function on an I/O thread after the delay (not at all once stopped).
    void after(std::chrono::milliseconds delay, std::function<void()> function);

    struct Impl;

private:
    std::shared_ptr<Impl> impl;
};

} // namespace pantrix::server
