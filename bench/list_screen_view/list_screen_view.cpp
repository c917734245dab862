// The real list screen, offscreen, over a list of 1,000 unchecked and 1,000
// recently checked items in 20 stores with 200 sections:
//  - open: from making the screen to the first frame that shows the grouped list;
//  - check off one item: until the screen's models are updated, and until the
//    next frame is rendered (checking it off and back on in turn).
// Counters: medians of the wall time and of the GUI thread's CPU time (the
// machine may be shared), item rows made (delegates), resident memory after opening;
// for a check-off also where the time of its frame goes (the models' update with
// the views' direct reactions, then the rest of that turn of the event loop, and
// the frame's polish, sync and render) and how many objects it makes and drops.
// Runs with QT_QPA_PLATFORM=offscreen and the software renderer unless set, and
// with no idle wait before a frame is rendered (QT_QPA_UPDATE_IDLE_TIME=0).
#include "support/loaded_engine.h"
#include "vantrel_core/collapsed_groups.h"
#include "vantrel_core/platform/clock.h"
#include "vantrel_core/platform/memory_preferences_store.h"
#include "vantrel_core/platform/random_source.h"
#include "vantrel_pantrix/core/section_order_store.h"
#include "vantrel_pantrix/features/items/intelligence/category_guess.h"
#include "vantrel_pantrix/features/items/screen/list_screen.h"
#include "vantrel_pantrix/features/offline/cache_store.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

// Qt's object hooks (the ones debugging tools use): count objects made and dropped.
extern Q_CORE_EXPORT quintptr qtHookData[];

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

const QString listId = QStringLiteral("1");

// Indexes into qtHookData.
constexpr int addObjectHook = 3;
constexpr int removeObjectHook = 4;
long objectsMade = 0;
long objectsDropped = 0;
void countMade(QObject*) { ++objectsMade; }
void countDropped(QObject*) { ++objectsDropped; }

// One engine for every run: the list as the service sent it.
struct Data : LoadedEngine {
    Data()
    {
        const UtcTime now = clock.now();
        CacheSnapshot s;
        s.lists = {ShoppingList{listId, "Week", "owner", 1}};
        auto& stores = s.stores[listId];
        auto& sections = s.sections[listId];
        for (int k = 0; k < 20; ++k) {
            stores.push_back(Store{QString::number(100 + k), QString("Store %1").arg(k), 1, listId});
            for (int m = 0; m < 10; ++m)
                sections.push_back(Section{QString::number(1000 + k * 10 + m), QString::number(100 + k),
                                           QString("Section %1").arg(m), 1, listId});
        }
        auto& items = s.items[listId];
        for (int i = 0; i < 2000; ++i) {
            const bool checked = i >= 1000;
            const Section& section = sections[size_t(i % sections.size())];
            items.push_back(ListItem{.id = QString::number(10000 + i), .listId = listId,
                                     .name = QString("Item %1").arg(i), .checked = checked, .version = 2,
                                     .checkedAt = checked ? std::optional<UtcTime>(now - std::chrono::minutes(i % 600))
                                                          : std::nullopt,
                                     .updatedAt = now, .storeId = section.storeId, .sectionId = section.id});
        }
        engine->load(s);
    }

    ListScreenState::Services services() const
    {
        ListScreenState::Services out;
        out.sync = engine;
        out.collapsed = std::make_shared<CollapsedGroups>(std::make_shared<CollapsedGroupsStore>());
        out.order = std::make_shared<SectionOrder>(std::make_shared<SectionOrderStore>());
        out.guesser = std::make_shared<CategoryGuesser>(QList<Suggestion>());
        out.clock = std::make_shared<SystemClock>();
        return out;
    }
};

// Made on first use, dropped before the application object goes.
std::unique_ptr<Data> shared;
std::unique_ptr<QQmlEngine> engine;

Data& data()
{
    if (!shared)
        shared = std::make_unique<Data>();
    return *shared;
}

QQmlEngine& qml()
{
    if (!engine) {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->addImportPath(QStringLiteral(PANTRIX_BUILD_QML_DIR));
    }
    return *engine;
}

/// CPU time of the calling thread: the work of the GUI thread, which polishes,
/// syncs and renders here too, without the time it waited for a core.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/// Milliseconds, median of the runs (Google Benchmark reports the mean).
double medianMs(const std::vector<double>& seconds) { return 1000 * median(seconds); }

// The screen in a 1,280 x 800 window, made and shown.
struct Screen {
    std::unique_ptr<QQuickWindow> window;
    ListScreenState* state = nullptr;
    int frames = 0;
    /// When the phases of the last frame began (monotonic nanoseconds).
    struct Phases {
        qint64 requested = 0, polished = 0, synchronized = 0, rendering = 0, rendered = 0, swapped = 0;
    } phases;
    QElapsedTimer clock;

    // The frame begins with the window's update request (then polish, sync, render).
    struct FrameStart : QObject {
        Screen* screen;
        explicit FrameStart(Screen* s) : screen(s) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::UpdateRequest)
                screen->phases.requested = screen->clock.nsecsElapsed();
            return false;
        }
    } frameStart{this};

    Screen()
    {
        QQmlComponent component(&qml());
        component.setData("import QtQuick\nimport Vantrel.Pantrix\nWindow { width: 1280; height: 800\n"
                          "ListScreen { objectName: \"page\"; anchors.fill: parent; listId: \"1\"; "
                          "listName: \"Week\" } }",
                          QUrl(QStringLiteral("qrc:/bench/Screen.qml")));
        if (!component.isReady())
            qFatal("%s", qPrintable(component.errorString()));
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        auto* page = window->findChild<QQuickItem*>(QStringLiteral("page"));
        state = page->property("screen").value<ListScreenState*>();
        state->setServices(data().services());
        clock.start();
        QQuickWindow* w = window.get();
        const auto mark = [this, w](auto signal, qint64 Phases::*field) {
            QObject::connect(w, signal, w, [this, field] { phases.*field = clock.nsecsElapsed(); },
                             Qt::DirectConnection);
        };
        w->installEventFilter(&frameStart);
        // The software render loop polishes before it reports the animations advanced.
        mark(&QQuickWindow::afterAnimating, &Phases::polished);
        mark(&QQuickWindow::afterSynchronizing, &Phases::synchronized);
        mark(&QQuickWindow::beforeRendering, &Phases::rendering);
        mark(&QQuickWindow::afterRendering, &Phases::rendered);
        QObject::connect(w, &QQuickWindow::frameSwapped, w, [this] {
            phases.swapped = clock.nsecsElapsed();
            ++frames;
        });
        window->show();
    }
    ~Screen()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    /// Runs the event loop until a frame is rendered after `since` frames.
    void waitForFrame(int since)
    {
        while (frames <= since)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    /// Until a frame shows the grouped list.
    void waitForGroupedFrame()
    {
        while (state->model()->state() != ListScreenModel::State::Grouped)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        waitForFrame(frames);
    }
};

int rowsMade(QQuickItem* root)
{
    int n = root->objectName().startsWith(QLatin1String("item-title-")) ? 1 : 0;
    for (QQuickItem* child : root->childItems())
        n += rowsMade(child);
    return n;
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

void BM_OpenToFirstFrame(benchmark::State& state)
{
    data();
    int rows = 0;
    double rss = 0;
    std::vector<double> runs, cpu;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuSeconds();
        Screen screen;
        screen.waitForGroupedFrame();
        cpu.push_back(threadCpuSeconds() - cpuStart);
        runs.push_back(double(timer.nsecsElapsed()) / 1e9);
        state.SetIterationTime(runs.back());
        rows = rowsMade(screen.window->contentItem());
        rss = residentMiB();
    }
    state.counters["median_ms"] = medianMs(runs);
    state.counters["thread_cpu_median_ms"] = medianMs(cpu);
    state.counters["rows_made"] = rows;
    state.counters["rss_MiB"] = rss;
}
BENCHMARK(BM_OpenToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// `toFrame`: timed to the next rendered frame, else to the models' update.
void checkOff(benchmark::State& state, bool toFrame)
{
    Screen screen;
    screen.waitForGroupedFrame();
    ItemRowsModel* checked = screen.state->model()->checkedItems();
    bool updated = false;
    QObject::connect(checked, &QAbstractItemModel::rowsInserted, [&] { updated = true; });
    QObject::connect(checked, &QAbstractItemModel::rowsRemoved, [&] { updated = true; });
    const QString item = QString::number(10000 + 500);
    std::vector<double> runs, cpu, models, turn, polish, sync, render;
    std::vector<double> made, dropped;
    const auto ms = [](qint64 from, qint64 to) { return double(to - from) / 1e9; };
    qtHookData[addObjectHook] = reinterpret_cast<quintptr>(&countMade);
    qtHookData[removeObjectHook] = reinterpret_cast<quintptr>(&countDropped);
    for (auto _ : state) {
        updated = false;
        const int frames = screen.frames;
        objectsMade = objectsDropped = 0;
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuSeconds();
        const qint64 start = screen.clock.nsecsElapsed();
        screen.state->toggleItem(item);
        while (!updated)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qint64 modelsUpdated = screen.clock.nsecsElapsed();
        if (toFrame)
            screen.waitForFrame(frames);
        cpu.push_back(threadCpuSeconds() - cpuStart);
        runs.push_back(double(timer.nsecsElapsed()) / 1e9);
        state.SetIterationTime(runs.back());
        if (toFrame) {
            const Screen::Phases& p = screen.phases;
            models.push_back(ms(start, modelsUpdated));
            turn.push_back(ms(modelsUpdated, p.requested));
            polish.push_back(ms(p.requested, p.polished));
            sync.push_back(ms(p.polished, p.synchronized));
            render.push_back(ms(p.rendering, p.rendered));
        }
        // Let the rest of the turn (deferred deletions, polish) finish outside the timing.
        screen.waitForFrame(screen.frames);
        made.push_back(double(objectsMade));
        dropped.push_back(double(objectsDropped));
    }
    qtHookData[addObjectHook] = 0;
    qtHookData[removeObjectHook] = 0;
    state.counters["median_ms"] = medianMs(runs);
    state.counters["thread_cpu_median_ms"] = medianMs(cpu);
    state.counters["rows_made"] = rowsMade(screen.window->contentItem());
    // Objects made/dropped per check-off, through the end of the frame after it (median).
    state.counters["objects_made"] = median(made);
    state.counters["objects_dropped"] = median(dropped);
    if (toFrame) {
        state.counters["models_ms"] = medianMs(models);
        state.counters["until_frame_starts_ms"] = medianMs(turn);
        state.counters["polish_ms"] = medianMs(polish);
        state.counters["sync_ms"] = medianMs(sync);
        state.counters["render_ms"] = medianMs(render);
    }
}

void BM_CheckOffToModelsUpdated(benchmark::State& state) { checkOff(state, false); }
BENCHMARK(BM_CheckOffToModelsUpdated)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_CheckOffToNextFrame(benchmark::State& state) { checkOff(state, true); }
BENCHMARK(BM_CheckOffToNextFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shared.reset();
    engine.reset();
    return 0;
}
