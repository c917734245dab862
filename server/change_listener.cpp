/*
 * Runs a thread that holds one PostgreSQL connection, LISTENs on the channel and passes other
 * instances' announcements to the handlers. The run loop calls listenOnce, which blocks until the
 * connection is lost or a stop is asked for, and pauses between attempts. The wake eventfd ends
 * both kinds of waiting, and the handlers run on this thread.
 */
#include "server/change_listener.h"

#include "server/postgres.h"
#include "server/postgres_database.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <iostream>

namespace pantrix::server {

ChangeListener::ChangeListener(std::string location, std::string channel, std::string instance,
                               Handlers handlers)
    : location(std::move(location)), channel(std::move(channel)), instance(std::move(instance)),
      handlers(std::move(handlers)), wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wake < 0) throw std::runtime_error("no eventfd for the change listener");
    // Started last, since run() uses the other members at once.
    thread = std::thread([this] { run(); });
}

ChangeListener::~ChangeListener() {
    stopping = true;
    const std::uint64_t one = 1;
    // Nothing reads the eventfd back, so it stays readable and ends every later poll too. The flag
    // is set first, so a woken thread finds it.
    [[maybe_unused]] const auto written = ::write(wake, &one, sizeof one);
    if (thread.joinable()) thread.join();
    ::close(wake);
}

void ChangeListener::run() {
    int backoff = 100;
    bool lost = false;
    while (!stopping) {
        try {
            if (listenOnce(lost)) return;
            backoff = 100;
        } catch (const std::exception& error) {
            std::cerr << "pantrix-server: not hearing other instances' writes: " << error.what() << '\n';
        }
        // Also set when the first attempt fails, so the first successful LISTEN then calls
        // handlers.resumed.
        lost = true;
        if (pause(backoff)) return;
        // Repeated failures wait 100, 200, 400 and so on up to 3200 ms, then 5000; a connection
        // that had been listening starts again at 100.
        backoff = std::min(backoff * 2, 5000);
    }
}

bool ChangeListener::listenOnce(bool resumed) {
    PostgresConnection connection(location);
    auto* conn = connection.handle();
    // LISTEN takes an identifier, not a bound parameter, so the channel name has to be quoted into
    // the SQL.
    char* quoted = PQescapeIdentifier(conn, channel.c_str(), channel.size());
    if (!quoted) throw std::runtime_error(PQerrorMessage(conn));
    const std::string listen = std::string("LISTEN ") + quoted;
    PQfreemem(quoted);
    connection.exec(listen.c_str());
    connected = true;
    // Listening from here on: whatever was announced while it was not is
    // made up for by waking everyone.
    if (resumed && handlers.resumed) handlers.resumed();
    while (!stopping) {
        pollfd fds[2] = {{PQsocket(conn), POLLIN, 0}, {wake, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) break;
        if (!PQconsumeInput(conn) || PQstatus(conn) != CONNECTION_OK) {
            connected = false;
            std::cerr << "pantrix-server: the connection that hears other instances was lost: "
                      << PQerrorMessage(conn);
            return false;
        }
        // One read can bring several notifications, and PQnotifies hands out one at a time until
        // the queue is empty.
        while (PGnotify* note = PQnotifies(conn)) {
            const auto announcement = parseAnnouncement(note->extra ? note->extra : "");
            PQfreemem(note);
            if (announcement && announcement->instance != instance && handlers.changed)
                handlers.changed(announcement->seq, announcement->writer);
        }
    }
    connected = false;
    return true;
}

bool ChangeListener::pause(int milliseconds) {
    pollfd fd{wake, POLLIN, 0};
    ::poll(&fd, 1, milliseconds);
    return stopping.load();
}

} // namespace pantrix::server
