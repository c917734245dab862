// Runs the multi-device simulation for many seeds against a fresh reference
// service and prints what it counted. Exit status 1 when any seed broke an
// invariant (each such seed is printed, to be run again with --first).
#include "simulation.h"

#include "support/reference_service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

// Starts one service, runs the seeds one after another against it and adds their figures into a
// total. Exit status 2 means that the run could not begin, which keeps it apart from 1, a broken
// invariant.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Seeded simulation of devices syncing through a faulty network."));
    parser.addHelpOption();
    const QCommandLineOption seedsOption(QStringLiteral("seeds"), QStringLiteral("How many seeds (default 20)."),
                                         QStringLiteral("n"), QStringLiteral("20"));
    const QCommandLineOption firstOption(QStringLiteral("first"), QStringLiteral("First seed (default 1)."),
                                         QStringLiteral("seed"), QStringLiteral("1"));
    const QCommandLineOption stepsOption(QStringLiteral("steps"), QStringLiteral("Random steps per seed (default 60)."),
                                         QStringLiteral("n"), QStringLiteral("60"));
    // The default of 0 sets no time limit, since the loop looks at the clock only for a value
    // above 0.
    const QCommandLineOption minutesOption(QStringLiteral("minutes"),
                                           QStringLiteral("Stop starting new seeds after this many minutes."),
                                           QStringLiteral("m"), QStringLiteral("0"));
    const QCommandLineOption serverOption(QStringLiteral("server"), QStringLiteral("The reference service program."),
                                          QStringLiteral("path"), ReferenceService::defaultProgram());
    const QCommandLineOption crashOption(QStringLiteral("crash-percent"),
                                         QStringLiteral("Chance that a step crashes a device (default 4)."),
                                         QStringLiteral("n"), QStringLiteral("4"));
    const QCommandLineOption signOption(QStringLiteral("sign-percent"),
                                        QStringLiteral("Chance that a step signs a device out or in (default 3)."),
                                        QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption sharingOption(
        QStringLiteral("sharing-percent"),
        QStringLiteral("Chance that a step takes a person off the shared list or shares it again (default 2)."),
        QStringLiteral("n"), QStringLiteral("2"));
    const QCommandLineOption storeLimitOption(
        QStringLiteral("store-limit-every"),
        QStringLiteral("Seeds divisible by this start one store short of the limit (default 4, 0: none)."),
        QStringLiteral("n"), QStringLiteral("4"));
    parser.addOptions({seedsOption, firstOption, stepsOption, minutesOption, serverOption, crashOption, signOption,
                       sharingOption, storeLimitOption});
    // Ends the program itself for --help or an unknown option, so no service has been started by
    // then.
    parser.process(app);

    const int crashPercent = parser.value(crashOption).toInt();
    const int signPercent = parser.value(signOption).toInt();
    const int sharingPercent = parser.value(sharingOption).toInt();
    // The sum is limited as well as each value: the defaults give 4 + 3 + 2 = 9 and pass, while
    // 60, 30 and 20 give 110 and are refused although each is below 100.
    if (crashPercent < 0 || signPercent < 0 || sharingPercent < 0 || crashPercent + signPercent + sharingPercent > 100) {
        std::fprintf(stderr, "pantrix-sim: the crash, sign and sharing percentages must be 0 or more and add up to "
                             "100 at most\n");
        return 2;
    }
    // With 0, a negative number or text that is not a number (read as 0) the loop runs no seed,
    // and the summary of an empty total is printed.
    const int seeds = parser.value(seedsOption).toInt();
    const quint64 first = parser.value(firstOption).toULongLong();
    const double minutes = parser.value(minutesOption).toDouble();
    ReferenceService service(parser.value(serverOption));
    if (!service.started()) {
        std::fprintf(stderr, "pantrix-sim: the reference service did not start\n");
        return 2;
    }

    // Started once the service is up, so neither the time limit nor the printed time includes its
    // start.
    QElapsedTimer elapsed;
    elapsed.start();
    SimulationFigures total;
    for (int i = 0; i < seeds; ++i) {
        // Checked only between seeds, so a seed that has begun runs to its end and the run can
        // pass the limit. With --minutes 0.5 the limit is 30000 ms, and a seed begun at 29000 ms
        // is still finished.
        if (minutes > 0 && double(elapsed.elapsed()) > minutes * 60000.0)
            break;
        SimulationConfig config;
        // Seeds are consecutive: --first 7 --seeds 3 runs 7, 8 and 9. To repeat seed 8 alone, give
        // --first 8 --seeds 1 and the same other options, because they are part of the
        // configuration too.
        config.seed = first + quint64(i);
        config.steps = parser.value(stepsOption).toInt();
        config.crashPercent = crashPercent;
        config.signPercent = signPercent;
        config.sharingPercent = sharingPercent;
        config.storeLimitEvery = parser.value(storeLimitOption).toInt();
        const SimulationFigures figures = runSimulation(service, config);
        for (const auto& line : figures.problems)
            std::printf("%s\n", qPrintable(line));
        if (!figures.clean())
            std::printf("FAILED seed %llu\n", static_cast<unsigned long long>(config.seed));
        // Flushed after each seed, so the findings so far are not lost in the buffer if a later
        // seed hangs or the run is stopped.
        std::fflush(stdout);
        // Failing seeds are added too, because the exit status is taken from the total.
        total.add(figures);
    }
    std::printf("%s", qPrintable(total.summary()));
    std::printf("time: %.1f s\n", double(elapsed.elapsed()) / 1000.0);
    return total.clean() ? 0 : 1;
}
