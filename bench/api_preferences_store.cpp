#include "vantrel_core/platform/file_preferences_store.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The preferences file as the app uses it: a few small settings beside a cache
// snapshot of about 1 MB. Measured: what a write costs the event loop, and how
// long until a write is durably stored (encoding, fsync and rename on the
// store's own thread).
namespace {

QString snapshotText(int round)
{
    // About 1 MB of JSON-like text, different each round.
    return QStringLiteral("{\"round\":%1,\"items\":[").arg(round)
        + QStringLiteral("{\"id\":\"123456\",\"name\":\"Semi-skimmed milk\",\"notes\":null},").repeated(16'000)
        + QStringLiteral("]}");
}

void waitFor(const QFuture<bool>& future)
{
    if (future.isFinished())
        return;
    QEventLoop loop;
    QFutureWatcher<bool> watcher;
    QObject::connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
}

struct Fixture {
    QTemporaryDir dir;
    FilePreferencesStore store{dir.filePath(QStringLiteral("preferences.json"))};
    Fixture()
    {
        auto opened = store.open();
        QEventLoop loop;
        QFutureWatcher<void> watcher;
        QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(opened);
        if (!opened.isFinished())
            loop.exec();
        store.setString(QStringLiteral("theme_mode"), QStringLiteral("dark"));
        store.setStringList(QStringLiteral("collapsed_groups"), {QStringLiteral("store:1"), QStringLiteral("store:2")});
    }
};

// Time on the calling thread only: the write returns before the file work.
void BM_PreferencesWriteOnEventLoop(benchmark::State& state)
{
    Fixture f;
    int round = 0;
    std::vector<QString> texts;
    for (int i = 0; i < 8; ++i)
        texts.push_back(snapshotText(i));
    QFuture<bool> last;
    for (auto _ : state) {
        last = f.store.setString(QStringLiteral("pantrix.cache.v1.guest"), texts[size_t(round++ % 8)]);
        state.PauseTiming();
        waitFor(last);
        state.ResumeTiming();
    }
}
// Each iteration also waits for the save outside the timing: a fixed count keeps the run short.
BENCHMARK(BM_PreferencesWriteOnEventLoop)->Unit(benchmark::kMicrosecond)->Iterations(40);

// From the write until its future says stored.
void BM_PreferencesWriteUntilStored(benchmark::State& state)
{
    Fixture f;
    int round = 0;
    const QString text = snapshotText(0);
    for (auto _ : state) {
        waitFor(f.store.setString(QStringLiteral("pantrix.cache.v1.guest"), text + QString::number(round++)));
    }
    state.counters["file_bytes"] = double(QFileInfo(f.store.filePath()).size());
}
BENCHMARK(BM_PreferencesWriteUntilStored)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

} // namespace
