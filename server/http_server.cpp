/*
 * Serves HTTP over plain TCP or TLS with Boost.Asio and Beast. accept makes one Session per
 * socket, and the session loops through reading the header, checking it, reading the body, calling
 * the handler and writing the answer. Each pending callback, and each Respond given to the
 * handler, holds a shared pointer to its session, which in turn holds the Impl with the I/O
 * context. Requests that are refused get an answer and then the connection ends. Call bind before
 * run; run blocks until stop, and the destructor closes what is still open.
 */
#include "server/http_server.h"

#include "server/beast_request.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <array>
#include <atomic>
#include <mutex>
#include <unordered_set>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace pantrix::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// After a refusal the rest of a request is read and dropped for a moment, so
// that closing with unread bytes does not reset the connection before the
// client has read the answer; never more than this.
constexpr std::size_t lingerBytes = 1024 * 1024;
constexpr auto lingerTime = std::chrono::seconds(2);

// Neither path means plain HTTP, both mean TLS. It runs while Impl is being constructed, so giving
// only one of the two keeps the server from being created.
bool isTls(const HttpServerSettings& settings) {
    const bool cert = !settings.certificatePath.empty();
    const bool key = !settings.privateKeyPath.empty();
    if (cert != key) throw std::runtime_error("TLS needs both a certificate and a private key.");
    return cert;
}

// What the server keeps of each open connection, to drop it on shutdown.
class Connection {
public:
    virtual ~Connection() = default;
    /// Closes the socket; only while no I/O thread runs.
    virtual void abort() = 0;
};

} // namespace

// Shared rather than owned by HttpServer alone: a session kept by a late Respond still needs the
// context, the settings and the connection set.
struct HttpServer::Impl : std::enable_shared_from_this<HttpServer::Impl> {
    Impl(HttpServerSettings s, RequestHandler h, RefusalWriter r)
        : settings(std::move(s)), handler(std::move(h)), refusals(std::move(r)),
          tls(isTls(settings)), ssl(asio::ssl::context::tls_server), acceptor(io),
          guard(asio::make_work_guard(io)) {
        if (!tls) return;
        try {
            // With SSL 2 and 3 and TLS 1.0 and 1.1 switched off, TLS 1.2 and newer remain.
            ssl.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                            asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                            asio::ssl::context::no_tlsv1_1);
            ssl.use_certificate_chain_file(settings.certificatePath);
            ssl.use_private_key_file(settings.privateKeyPath, asio::ssl::context::pem);
        } catch (const std::exception&) {
            throw std::runtime_error("Could not load the TLS certificate or private key.");
        }
    }

    void accept();
    void shutdown();

    // The set holds raw pointers. Session calls enter in its constructor and leave in its
    // destructor, so an entry does not outlive its object.
    void enter(Connection* connection) {
        const std::lock_guard hold(lock);
        connections.insert(connection);
    }
    void leave(Connection* connection) {
        const std::lock_guard hold(lock);
        connections.erase(connection);
    }
    // Counts live Session objects, so one whose socket is closed but whose Respond is still held
    // is included.
    std::size_t connectionCount() {
        const std::lock_guard hold(lock);
        return connections.size();
    }

    // The order of these members matters: tls is computed from settings, and acceptor and guard
    // need io to exist before them and to be destroyed after them.
    HttpServerSettings settings;
    RequestHandler handler;
    RefusalWriter refusals;
    bool tls;
    asio::io_context io;
    asio::ssl::context ssl;
    tcp::acceptor acceptor;
    // Keeps io.run from returning while no operation is pending; shutdown releases it.
    asio::executor_work_guard<asio::io_context::executor_type> guard;
    std::atomic<bool> stopped{false};
    std::mutex lock;
    std::unordered_set<Connection*> connections;
    // Weak, because the callback of each wait owns its timer; the list exists only so that
    // shutdown can cancel them.
    std::vector<std::weak_ptr<asio::steady_timer>> timers;
};

namespace {

using Impl = HttpServer::Impl;
using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// One connection: reads a request, hands it to the handler, writes the
// answer once the handler responds, then reads the next one. Requests on
// one connection are answered in order, one at a time.
template <typename Stream>
class Session final : public Connection, public std::enable_shared_from_this<Session<Stream>> {
public:
    // The extra arguments build the stream: the socket alone for plain TCP, the socket and the TLS
    // context for TLS.
    template <typename... Args>
    Session(std::shared_ptr<Impl> server, std::string remote, Args&&... args)
        : server(std::move(server)), remote(std::move(remote)), stream(std::forward<Args>(args)...) {
        // The parameter of the same name has been moved from by now, hence this->.
        this->server->enter(this);
    }
    ~Session() override { server->leave(this); }

    void abort() override { close(); }

    void start() {
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            // The handshake gets the header timeout as its deadline, so a client that connects and
            // stays silent is dropped.
            lowest().expires_after(server->settings.headerTimeout);
            stream.async_handshake(asio::ssl::stream_base::server,
                                   [self = this->shared_from_this()](beast::error_code error) {
                                       if (error) return self->close();
                                       self->readHeader();
                                   });
        } else {
            readHeader();
        }
    }

private:
    // Deadlines and the socket belong to the TCP layer, which lies beneath the TLS stream when
    // there is one.
    beast::tcp_stream& lowest() { return beast::get_lowest_layer(stream); }

    void readHeader() {
        // A parser handles a single message, so each request gets a new one. The buffer is kept,
        // since it may already hold the beginning of the next request.
        parser.emplace();
        parser->header_limit(static_cast<std::uint32_t>(server->settings.limits.headerBytes));
        parser->body_limit(server->settings.limits.bodyBytes);
        lowest().expires_after(server->settings.headerTimeout);
        http::async_read_header(stream, buffer, *parser,
                                [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                                    self->onHeader(error);
                                });
    }

    static bool connectionGone(const beast::error_code& error) {
        return error == http::error::end_of_stream || error == beast::error::timeout ||
               error == asio::error::operation_aborted || error == asio::error::connection_reset ||
               error == asio::error::eof || error == asio::ssl::error::stream_truncated ||
               error == http::error::partial_message;
    }

    void onHeader(beast::error_code error) {
        if (error) {
            // Nothing read yet, or the client went away: nobody to answer.
            if (connectionGone(error)) return close();
            return refuse(refusalFor(error));
        }
        // Checked before the body is read, so a request can be refused without receiving its body.
        if (auto refused = checkHeader(parser->get())) return refuse(*refused);
        const auto expect = parser->get()[http::field::expect];
        // Such a client holds back its body until it sees the interim answer, so reading starts
        // only once that is written. The callback holds interim because the write refers to it
        // until it completes.
        if (beast::iequals(expect, "100-continue")) {
            lowest().expires_after(server->settings.writeTimeout);
            auto interim = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
            http::async_write(stream, *interim,
                              [self = this->shared_from_this(), interim](beast::error_code e, std::size_t) {
                                  if (e) return self->close();
                                  self->readBody();
                              });
            return;
        }
        readBody();
    }

    void readBody() {
        lowest().expires_after(server->settings.bodyTimeout);
        http::async_read(stream, buffer, *parser,
                         [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                             self->onBody(error);
                         });
    }

    void onBody(beast::error_code error) {
        if (error) {
            if (error == http::error::body_limit) return refuse(refusalFor(error));
            if (connectionGone(error)) return close();
            return refuse(refusalFor(error));
        }
        // These values are taken first because release below moves the message out of the parser;
        // accept is only a view into it.
        keepAlive = parser->get().keep_alive();
        version = parser->get().version();
        const auto accept = parser->get()[http::field::accept_encoding];
        const bool gzip = acceptsGzip(std::string_view(accept.data(), accept.size()));
        HttpRequest request;
        if (auto refused = toRequest(parser->release(), server->settings.limits, request))
            return refuse(*refused);
        request.remote_addr = remote;
        // No deadline while the handler works: a long-polling request waits
        // as long as its handler says.
        lowest().expires_never();
        // Copies of respond share this flag, and it is atomic because they may be called from
        // different threads: the first call answers, the others return.
        auto once = std::make_shared<std::atomic<bool>>(false);
        // Holding self keeps the connection open while no operation is pending. If every copy is
        // dropped without a call, the session is destroyed and its socket closes.
        Respond respond = [self = this->shared_from_this(), once, gzip](HttpResponse response) {
            if (once->exchange(true)) return;
            self->deliver(std::move(response), gzip);
        };
        server->handler(std::move(request), std::move(respond));
    }

    // Any thread: build the message here (compression included) and send it.
    void deliver(HttpResponse answer, bool gzip) {
        auto message = std::make_shared<http::response<http::string_body>>();
        message->version(version);
        message->result(static_cast<unsigned>(answer.status));
        // insert keeps several headers of the same name, where set would leave only the last.
        for (auto& [name, value] : answer.headers) message->insert(name, value);
        if (gzip && answer.body.size() > server->settings.compressAbove) {
            auto packed = gzipCompress(answer.body);
            // An empty result means there is nothing compressed to use, and the body goes out as
            // it was.
            if (!packed.empty()) {
                answer.body = std::move(packed);
                message->set(http::field::content_encoding, "gzip");
            }
        }
        // Sent even with an uncompressed body, because a cache must know that the answer depends
        // on what the client accepts.
        if (answer.status != 204) message->set(http::field::vary, "Accept-Encoding");
        message->body() = std::move(answer.body);
        message->keep_alive(keepAlive);
        // Works out the length from the body, so it must follow the compression and the assignment
        // of the body.
        message->prepare_payload();
        // Nothing else runs on the connection while its request is with the
        // handler, so the write starts right here: the answer leaves without
        // waiting for an I/O thread to wake; only its completion runs there.
        write(message, keepAlive);
    }

    // The callback keeps message alive until the write completes. Afterwards the session either
    // reads the next request or ends the connection.
    void write(std::shared_ptr<http::response<http::string_body>> message, bool thenRead) {
        lowest().expires_after(server->settings.writeTimeout);
        http::async_write(stream, *message,
                          [self = this->shared_from_this(), message, thenRead](beast::error_code error,
                                                                                std::size_t) {
                              if (error) return self->close();
                              if (thenRead) return self->readHeader();
                              self->finish();
                          });
    }

    void refuse(const Refusal& refusal) {
        // Part of the refused request may still be unread, and the next readHeader would take
        // those bytes for a new request, so the connection is not reused.
        keepAlive = false;
        auto answer = server->refusals(refusal);
        auto message = std::make_shared<http::response<http::string_body>>();
        message->version(11);
        message->result(static_cast<unsigned>(answer.status));
        for (auto& [name, value] : answer.headers) message->insert(name, value);
        message->body() = std::move(answer.body);
        message->keep_alive(false);
        message->prepare_payload();
        // Set before the write, since finish looks at it to choose between closing and draining.
        lingering = true;
        write(message, false);
    }

    // Ends a connection after its last answer.
    void finish() {
        if (!lingering) {
            if constexpr (std::is_same_v<Stream, TlsStream>) {
                // Limits the wait for the client's side of the TLS shutdown; whatever the outcome,
                // the socket is closed.
                lowest().expires_after(std::chrono::seconds(2));
                stream.async_shutdown([self = this->shared_from_this()](beast::error_code) { self->close(); });
            } else {
                beast::error_code ignored;
                lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
                close();
            }
            return;
        }
        beast::error_code ignored;
        // Ends the sending side only: the client sees the end of the answer while its remaining
        // bytes can still be read.
        lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
        // Set once for the whole drain and not renewed by each read, so a client that sends slowly
        // is cut off as well.
        lowest().expires_after(lingerTime);
        drain();
    }

    void drain() {
        // Reads from the TCP layer even under TLS, since the bytes are thrown away and need no
        // decrypting.
        lowest().async_read_some(asio::buffer(scratch),
                                 [self = this->shared_from_this()](beast::error_code error, std::size_t n) {
                                     self->drained += n;
                                     // The limit must be exceeded: 64 full reads of 16 KiB make
                                     // exactly 1 MiB and go on, the 65th closes.
                                     if (error || self->drained > lingerBytes) return self->close();
                                     self->drain();
                                 });
    }

    // Errors are ignored, so closing twice does no harm. That happens when a pending operation is
    // aborted by the close and its callback calls close again.
    void close() {
        beast::error_code ignored;
        lowest().socket().close(ignored);
    }

    // Declared before stream and so destroyed after it: the socket goes while the I/O context
    // still exists.
    std::shared_ptr<Impl> server;
    std::string remote;
    Stream stream;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    bool keepAlive = true;
    unsigned version = 11;
    bool lingering = false;
    std::size_t drained = 0;
    std::array<char, 16 * 1024> scratch{};
};

} // namespace

void HttpServer::Impl::accept() {
    // The accepted socket gets a strand of its own, so callbacks of one connection do not run at
    // the same time even with several I/O threads.
    acceptor.async_accept(asio::make_strand(io), [self = shared_from_this()](beast::error_code error,
                                                                             tcp::socket socket) {
        if (self->stopped) return;
        if (error) {
            // The acceptor was closed, so accepting ends here.
            if (error == asio::error::operation_aborted) return;
            // Out of descriptors, for instance: try again shortly rather than spin.
            auto timer = std::make_shared<asio::steady_timer>(self->io, std::chrono::milliseconds(50));
            {
                const std::lock_guard hold(self->lock);
                self->timers.push_back(timer);
            }
            // The callback owns the timer, as the list has only a weak pointer; without it the
            // timer would be destroyed at once and the wait cancelled.
            timer->async_wait([self, timer](beast::error_code e) {
                if (!e && !self->stopped) self->accept();
            });
            return;
        }
        beast::error_code ignored;
        // Sends small answers at once instead of holding them back to be joined with later data.
        socket.set_option(tcp::no_delay(true), ignored);
        // Fails if the client has already gone; the address is then empty and the session's first
        // read or handshake finds out.
        const auto endpoint = socket.remote_endpoint(ignored);
        auto remote = ignored ? std::string() : endpoint.address().to_string();
        if (self->tls)
            std::make_shared<Session<TlsStream>>(self, std::move(remote), std::move(socket), self->ssl)->start();
        else
            std::make_shared<Session<PlainStream>>(self, std::move(remote), std::move(socket))->start();
        // One accept is pending at a time, and each one starts the next.
        self->accept();
    });
}

HttpServer::HttpServer(HttpServerSettings settings, RequestHandler handler, RefusalWriter refusals)
    : impl(std::make_shared<Impl>(std::move(settings), std::move(handler), std::move(refusals))) {}

// Closes every connection and cancels every timer, then runs what that
// completes, so that no handler is left holding a connection (and through it
// the server) once the I/O threads are gone. A Respond still held elsewhere
// keeps its connection, and the server's context, until it is dropped.
void HttpServer::Impl::shutdown() {
    beast::error_code ignored;
    acceptor.close(ignored);
    {
        const std::lock_guard hold(lock);
        // abort closes sockets but destroys no session. The callbacks run in the poll below, after
        // the lock is released, which matters because a session's destructor takes the same lock
        // in leave.
        for (auto* connection : connections) connection->abort();
        for (auto& weak : timers)
            if (auto timer = weak.lock()) timer->cancel();
        timers.clear();
    }
    guard.reset();
    // stop left the context in its stopped state, in which poll would return without running
    // anything.
    io.restart();
    // Callbacks may make further ones ready, so it polls until a round runs none.
    while (io.poll() > 0) {
    }
}

// run must have returned in every thread by now, because shutdown closes the sockets from this one
// without going through their strands.
HttpServer::~HttpServer() {
    stop();
    impl->shutdown();
}

// host must be a numeric address, as make_address looks up no names. Port 0 lets the system
// choose, and the return value is the port really in use. Each step runs only if the one before
// succeeded, and any failure throws.
int HttpServer::bind(const std::string& host, int port) {
    beast::error_code error;
    const auto address = asio::ip::make_address(host, error);
    const auto where = host + (port ? ":" + std::to_string(port) : std::string());
    if (error) throw std::runtime_error("Could not listen on " + where + ".");
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    auto& acceptor = impl->acceptor;
    acceptor.open(endpoint.protocol(), error);
    if (!error) acceptor.set_option(asio::socket_base::reuse_address(true), error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) throw std::runtime_error("Could not listen on " + where + ".");
    // Only starts the operation; connections are served once run is called.
    impl->accept();
    return acceptor.local_endpoint().port();
}

void HttpServer::run() {
    if (impl->stopped) return;
    std::vector<std::thread> others;
    // The calling thread is one of the I/O threads: with ioThreads 4 three more are started, with
    // 1 or less none.
    for (int i = 1; i < impl->settings.ioThreads; ++i) others.emplace_back([this] { impl->io.run(); });
    impl->io.run();
    for (auto& t : others) t.join();
}

// The flag is set first, so that callbacks still running see it and a later run returns at once.
// Connections stay open until the destructor closes them.
void HttpServer::stop() {
    impl->stopped = true;
    impl->io.stop();
}

bool HttpServer::usesTls() const { return impl->tls; }

std::size_t HttpServer::openConnections() const { return impl->connectionCount(); }

void HttpServer::after(std::chrono::milliseconds delay, std::function<void()> function) {
    if (impl->stopped) return;
    auto timer = std::make_shared<asio::steady_timer>(impl->io, delay);
    {
        const std::lock_guard hold(impl->lock);
        // Entries of finished timers are removed on each call, which keeps the list from growing
        // for as long as the server runs.
        std::erase_if(impl->timers, [](const auto& weak) { return weak.expired(); });
        impl->timers.push_back(timer);
    }
    // The function runs on an I/O thread, so it should be brief or pass its work on. A cancelled
    // timer arrives with an error and the function is dropped unrun.
    timer->async_wait([timer, function = std::move(function)](beast::error_code error) {
        if (!error) function();
    });
}

} // namespace pantrix::server
