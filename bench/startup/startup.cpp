// The program's start with a cached list, timed to the first frame that shows
// its rows.
//
//   bench_startup --prepare FILE [--items N]   writes a preferences file: a
//       signed-in user, the cached list of N items (half of them unchecked, at
//       most 1,000; the rest checked off within ten hours; 20 stores with 10
//       sections each) and the list as the last location;
//   bench_startup FILE                          starts the program over it (the
//       host's start-up path and window with its menus, the token held in
//       memory) and prints,
//       once a frame shows item rows: the milliseconds from the process's exec
//       (BENCH_EXEC_NS, CLOCK_REALTIME nanoseconds taken just before exec, else
//       the process's start time), the item rows made then and one second later,
//       the rows in view, the rows dropped from the start until then, and the
//       resident memory one second later.
// The service address is the built-in one; with nothing listening there, the
// program runs offline.
#include "app_delegate.h"
#include "support/big_list.h"
#include "vantrel_auth/user.h"
#include "vantrel_auth/user_cache.h"
#include "vantrel_core/last_location.h"
#include "vantrel_core/platform/clock.h"
#include "vantrel_core/platform/file_preferences_store.h"
#include "vantrel_core/platform/memory_credential_store.h"
#include "vantrel_core/token_store.h"
#include "vantrel_pantrix/app_plugin_registry.h"
#include "vantrel_pantrix/desktop/desktop_commands.h"
#include "vantrel_pantrix/features/offline/cache_store.h"
#include "vantrel_pantrix/main.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>

extern Q_CORE_EXPORT quintptr qtHookData[];

namespace {

const QString userId = QStringLiteral("bench-user");
const QString listId = QStringLiteral("1");

CacheSnapshot cachedList(int total)
{
    CacheSnapshot s = bigListSnapshot(listId, userId, total, SystemClock().now());
    s.owner = userId;
    return s;
}

int prepare(const QString& path, int total)
{
    QFile::remove(path);
    auto prefs = std::make_shared<FilePreferencesStore>(path);
    const QFuture<void> opened = prefs->open();
    while (!opened.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    UserCache(prefs).write(User{userId, QStringLiteral("bench@example.com"), QStringLiteral("Bench")});
    LastLocation(prefs).write(userId, QStringLiteral("/lists/") + listId);
    QFuture<bool> stored = prefs->setString(SharedPrefsCacheStore::key(userId), cachedList(total).encode());
    while (!stored.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::printf("prepared %s: %d items, stored %d\n", qPrintable(path), total, int(stored.result()));
    return stored.result() ? 0 : 1;
}

double realtimeMs()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double monotonicSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

/// The process's start, from /proc (clock ticks since boot), as CLOCK_REALTIME milliseconds.
double processStartMs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return realtimeMs();
    const QByteArray s = stat.readAll();
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble();
    const double up = uptime.readAll().split(' ').first().toDouble();
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return realtimeMs() - (up - startTicks / ticks) * 1e3;
}

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

struct Rows {
    int made = 0, inView = 0;
};

// Item rows dropped from the start until one second after the first frame with
// rows (a row let go is deleted later, so they are counted until then): rows
// made for places their blocks only seemed to have while the list opened.
constexpr int removeObjectHook = 4; // QHooks::RemoveQObject
int rowsDropped = 0;
void countDroppedRow(QObject* object)
{
    if (object->objectName().startsWith(QLatin1String("item-title-")))
        ++rowsDropped;
}

Rows countRows(QQuickWindow* window)
{
    Rows rows;
    const QRectF view(0, 0, window->width(), window->height());
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
        if (at->objectName().startsWith(QLatin1String("item-title-"))) {
            ++rows.made;
            if (at->isVisible() && at->mapRectToScene(QRectF(0, 0, at->width(), at->height())).intersects(view))
                ++rows.inView;
        }
        for (QQuickItem* child : at->childItems())
            walk(child);
    };
    walk(window->contentItem());
    return rows;
}

class StartupWindow : public QQuickView {
public:
    StartupWindow(const QString& path)
    {
        setTitle(QStringLiteral("Vantrel Pantrix"));
        setGeometry(QRect(0, 0, 960, 720));
        registry.registerPlugin<PreferencesStore>(PluginRegistry::preferences,
                                                  [path] { return std::make_shared<FilePreferencesStore>(path); });
        registry.registerPlugin<CredentialStore>(PluginRegistry::secureStorage, [] {
            auto credentials = std::make_shared<MemoryCredentialStore>();
            credentials->setValue(QString::fromLatin1(SecureTokenStore::defaultKey), QStringLiteral("bench-token"));
            return credentials;
        });
        runVantrelPantrix(this, registry);
    }
    ~StartupWindow() override { setSource({}); }

private:
    PluginRegistry registry;
};

} // namespace

int main(int argc, char** argv)
{
    const double started = qEnvironmentVariableIsSet("BENCH_EXEC_NS")
                               ? qEnvironmentVariable("BENCH_EXEC_NS").toDouble() / 1e6
                               : processStartMs();
    QGuiApplication app(argc, argv);
    AppDelegate::apply(app);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == "--prepare") {
        const int items = args.size() >= 5 && args[3] == "--items" ? args[4].toInt() : 2000;
        return prepare(args[2], items);
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_startup --prepare FILE [--items N] | bench_startup FILE\n");
        return 2;
    }
    // As the program: the window carries the menus and their shortcuts.
    DesktopCommands::setMenusShown(true);
    StartupWindow window(args[1]);
    double shownMs = 0, firstFrameMs = 0;
    const double appMs = realtimeMs() - started;
    Rows atFirst;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        if (firstFrameMs == 0)
            firstFrameMs = realtimeMs() - started;
        if (qEnvironmentVariableIsSet("BENCH_FRAMES"))
            std::fprintf(stderr, "frame at %.1f ms mono %.6f\n", realtimeMs() - started, monotonicSeconds());
        if (shownMs > 0)
            return;
        const Rows rows = countRows(&window);
        if (rows.inView == 0)
            return;
        shownMs = realtimeMs() - started;
        atFirst = rows;
        QTimer::singleShot(1000, &app, [&] {
            const Rows later = countRows(&window);
            std::printf("first frame with rows: %.0f ms after exec (window made at %.0f ms, first frame at "
                        "%.0f ms); rows made %d (in view %d), one second later %d (in view %d, %d dropped since the "
                        "start); resident %.0f MiB\n",
                        shownMs, appMs, firstFrameMs, atFirst.made, atFirst.inView, later.made, later.inView,
                        rowsDropped, residentMiB());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    });
    QTimer::singleShot(20000, &app, [] {
        std::printf("no rows shown within 20 s\n");
        QCoreApplication::exit(1);
    });
    qtHookData[removeObjectHook] = reinterpret_cast<quintptr>(&countDroppedRow);
    window.show();
    return app.exec();
}
