#pragma once

#include "server/service_config.h"

#include <memory>
#include <string>

namespace pantrix::server {

struct ServiceState;
class HttpServer;
class Router;
class ChangeListener;

/// The list service: the database, the HTTP (or HTTPS) server and its routes.
class ListService {
public:
    /// Opens (or creates) the database; loads the certificate when one is set.
    explicit ListService(ServiceConfig config);
    ~ListService();
    ListService(const ListService&) = delete;
    ListService& operator=(const ListService&) = delete;

    /// Binds the address; port 0 picks a free port. Returns the bound port.
    int bind(const std::string& host, int port);
    /// Serves requests until stop() is called.
    bool listen();
    void stop();
    bool usesTls() const;
    /// Live-updates requests waiting for a change now.
    std::size_t waitingRequests() const;
    /// Connections open at this moment.
    std::size_t openConnections() const;

private:
    struct Workers;
    /// On a database other instances share: hears their writes, to answer
    /// the live-updates requests waiting here.
    void listenToOtherInstances();
    std::unique_ptr<ServiceState> state;
    std::unique_ptr<Workers> workers;
    std::unique_ptr<Router> router;
    std::unique_ptr<HttpServer> http;
    std::unique_ptr<ChangeListener> listener;
};

} // namespace pantrix::server
