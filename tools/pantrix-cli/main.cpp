/*
 * Runs one client session inside a Qt event loop and returns its result as the exit code.
 */
#include "cli_options.h"
#include "cli_session.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

QCoro::Task<> runSession(CliSession& session, int& code)
{
    code = co_await session.run();
    QCoreApplication::exit(code);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString error;
    const auto options = parseCliOptions(app.arguments().mid(1), error);
    if (!options) {
        std::fprintf(stderr, "pantrix-cli: %s\n%s", qPrintable(error), qPrintable(cliUsage()));
        return 1;
    }
    int code = 0;
    {
        CliSession session(*options);
        // Started from the event loop, because QCoreApplication::exit has no effect before exec is
        // running, and a session that finished early would then leave exec waiting.
        QTimer::singleShot(0, &app, [&] { runSession(session, code); });
        app.exec();
    }
    return code;
}
