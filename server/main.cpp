// pantrix-server: the reference list service of Vantrel Pantrix.

#include "server/list_service.h"
#include "server/options.h"

#include <csignal>
#include <iostream>
#include <pthread.h>
#include <thread>

using namespace pantrix::server;

// The exit status is 2 for a bad command line, 1 when the service throws, and 0 after the help
// text or a normal stop.
int main(int argc, char** argv) {
    Options options;
    try {
        options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& error) {
        std::cerr << "pantrix-server: " << error.what() << '\n';
        return 2;
    }
    if (options.help) {
        std::cout << usageText();
        return 0;
    }

    if (locationHoldsPassword(options.config.databasePath))
        std::cerr << "pantrix-server: warning: the --db URI holds a password, which other users of "
                     "this machine can read in the process list. Put it in a password file "
                     "(PGPASSFILE) instead.\n";

    // Stop cleanly on Ctrl+C or SIGTERM: the signals are taken by one thread.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // The mask is set before the service exists, because new threads inherit it. A thread started
    // earlier could still take SIGINT or SIGTERM with its default action, which ends the process
    // at once.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        ListService service(options.config);
        const int port = service.bind(options.host, options.port);
        const bool ipv6 = options.host.find(':') != std::string::npos;
        // The port printed is the one bind returned, since options.port may be 0. A host with a
        // colon needs brackets in a URL: ::1 is shown as [::1].
        std::cout << "pantrix-server: listening on " << (service.usesTls() ? "https" : "http")
                  << "://" << (ipv6 ? "[" + options.host + "]" : options.host) << ':' << port
                  << "/api" << std::endl;
        std::thread waiter([&] {
            int received = 0;
            sigwait(&signals, &received);
            service.stop();
        });
        // sigwait returns only once a signal arrives, so joining this thread would hang if listen
        // ended for another reason.
        waiter.detach();
        service.listen();
    } catch (const std::exception& error) {
        std::cerr << "pantrix-server: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
