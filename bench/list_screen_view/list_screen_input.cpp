// What a person feels on the real list screen: from a real mouse or key event
// into the window to the first presented frame that shows the result.
//
// The screen is drawn offscreen (software renderer, no idle wait before a
// frame) over a list of N items in 20 stores with 10 sections each: half of
// them unchecked (at most 1,000, the list's limit), the rest checked off
// within the last ten hours. Each interaction runs `--runs` times (default 40):
//   check-off (top, middle), uncheck, add by typing + Enter, add by clicking a
//   suggestion, a keystroke in the add field, rename of a section, drag-drop of
//   an item onto another store, section reorder, delete (menu) and its undo,
//   and open (from making the screen to the first frame showing its rows).
//
// The end of an interaction is the frameSwapped of the first frame whose scene
// shows the result: the check runs right after each swap on the item tree that
// frame was synchronised from (the software loop polishes, syncs, renders and
// swaps in one go, so nothing changes the tree in between), from the input on:
// QTest runs the event loop inside the input call, so that frame often comes
// before the call returns.
//
// Columns: median / p90 / max input-to-frame wall time, the median GUI-thread
// CPU time over the same span (the machine may be shared), then medians of the
// split: `call` (the QTest call: event delivery, the command, the regrouping with
// the views' synchronous reactions, the snapshot), `cmd` (input to the engine's
// change signal), `rebuild` (the screen's regrouping, model diff and the QML
// reactions to it), `group`/`models` (the whole list's regrouping and model diff
// timed again afterwards on models without views; the screen itself regroups
// only the items an edit changed, see bench_list_screen_edits), `turn` (end of the call to the
// frame's start), `polish`, `sync`, `render`, the frames presented until the
// result showed, and QObjects made / dropped per operation (through the end of
// the settling after it, so deferred deletions count). The last line counts the
// QML engine's warnings during the run (binding loops, say): it should be 0.
//
// The engine writes an edit's snapshot `OfflineSync::editWriteDelay` after it, as
// in the app; `--write-delay 0` writes it at once, inside the call (as before the
// writes were gathered), to compare the two in one run.
//
// Usage: bench_list_screen_input [--items N] [--runs R] [--only name,name] [--write-delay MS]
#include "support/loaded_engine.h"
#include "support/big_list.h"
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
#include <QTest>

extern Q_CORE_EXPORT quintptr qtHookData[];

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

const QString listId = QStringLiteral("1");

// The QML engine's warnings (binding loops, say) are faults of the views
// measured: they are passed on and counted, and the count is reported.
int qmlWarnings = 0;
QtMessageHandler passOn = nullptr;
void countQmlWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && (message.startsWith(QLatin1String("qrc:")) || message.contains(QLatin1String("QML "))))
        ++qmlWarnings;
    passOn(type, context, message);
}

constexpr int addObjectHook = 3;
constexpr int removeObjectHook = 4;
long objectsMade = 0;
long objectsDropped = 0;
void countMade(QObject*) { ++objectsMade; }
void countDropped(QObject*) { ++objectsDropped; }

QElapsedTimer monotonic;
qint64 now() { return monotonic.nsecsElapsed(); }

double threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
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

// When the engine's change signal ran (first listener) and when the screen's
// regrouping after it ended (last listener).
struct ChangeMarks {
    qint64 first = 0, last = 0;
};
ChangeMarks changeMarks;

struct Data : LoadedEngine {
    std::shared_ptr<CollapsedGroups> collapsed =
        std::make_shared<CollapsedGroups>(std::make_shared<CollapsedGroupsStore>());
    std::shared_ptr<SectionOrder> order = std::make_shared<SectionOrder>(std::make_shared<SectionOrderStore>());

    explicit Data(int total)
    {
        engine->load(bigListSnapshot(listId, "owner", total, clock.now()));
        QObject::connect(engine.get(), &OfflineSync::changed, [] { changeMarks.first = now(); });
    }

    ListScreenState::Services services() const
    {
        ListScreenState::Services out;
        out.sync = engine;
        out.collapsed = collapsed;
        out.order = order;
        out.guesser = std::make_shared<CategoryGuesser>(QList<Suggestion>());
        out.clock = std::make_shared<SystemClock>();
        return out;
    }

    ListGrouping grouping() const
    {
        ListProjection p;
        p.loaded = engine->isLoaded();
        p.items = engine->itemsFor(listId);
        p.stores = engine->storesFor(listId);
        p.sections = engine->sectionsFor(listId);
        return groupList(listId, p, order->state(), collapsed->state(), clock.now());
    }
};

std::unique_ptr<Data> data;
std::unique_ptr<QQmlEngine> qml;

struct Phases {
    qint64 requested = 0, polished = 0, synchronized = 0, rendering = 0, rendered = 0, swapped = 0;
};

class Screen {
public:
    std::unique_ptr<QQuickWindow> window;
    ListScreenState* state = nullptr;
    QQuickItem* body = nullptr;
    int frames = 0;
    Phases phases;
    /// Checked right after every swap; when it first holds, `shownAt` is set.
    std::function<bool()> shows;
    qint64 shownAt = 0;
    Phases shownPhases;
    int framesUntilShown = 0;

    struct FrameStart : QObject {
        Screen* screen;
        explicit FrameStart(Screen* s) : screen(s) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::UpdateRequest)
                screen->phases.requested = now();
            return false;
        }
    } frameStart{this};

    Screen()
    {
        QQmlComponent component(qml.get());
        component.setData("import QtQuick\nimport Vantrel.Pantrix\nWindow { width: 1280; height: 800\n"
                          "ListScreen { objectName: \"page\"; anchors.fill: parent; listId: \"1\"; "
                          "listName: \"Week\" } }",
                          QUrl(QStringLiteral("qrc:/bench/Screen.qml")));
        if (!component.isReady())
            qFatal("%s", qPrintable(component.errorString()));
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        QQuickWindow* w = window.get();
        const auto mark = [this, w](auto signal, qint64 Phases::*field) {
            QObject::connect(w, signal, w, [this, field] { phases.*field = now(); }, Qt::DirectConnection);
        };
        w->installEventFilter(&frameStart);
        mark(&QQuickWindow::afterAnimating, &Phases::polished);
        mark(&QQuickWindow::afterSynchronizing, &Phases::synchronized);
        mark(&QQuickWindow::beforeRendering, &Phases::rendering);
        mark(&QQuickWindow::afterRendering, &Phases::rendered);
        QObject::connect(w, &QQuickWindow::frameSwapped, w, [this] {
            phases.swapped = now();
            ++frames;
            if (shows && !shownAt) {
                ++framesUntilShown;
                if (shows()) {
                    shownAt = phases.swapped;
                    shownPhases = phases;
                }
            }
        });
        auto* page = w->findChild<QQuickItem*>(QStringLiteral("page"));
        state = page->property("screen").value<ListScreenState*>();
        state->setServices(data->services());
        QObject::connect(data->engine.get(), &OfflineSync::changed, w, [] { changeMarks.last = now(); });
        body = w->findChild<QQuickItem*>(QStringLiteral("list-body"));
        window->show();
        window->requestActivate();
    }
    ~Screen()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    /// Runs the event loop until `shows` held at a swap (false after 3 s).
    bool waitShown(const std::function<bool()>& condition)
    {
        shows = condition;
        QElapsedTimer limit;
        limit.start();
        while (!shownAt && limit.elapsed() < 3000) {
            const int before = frames;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            if (frames == before && !shownAt)
                window->update(); // a result that needs no new frame shows in the next one
        }
        shows = nullptr;
        return shownAt != 0;
    }
    /// Starts watching the frames for `condition`: from before the input, as
    /// the input's own call may already run the loop and present a frame.
    void arm(std::function<bool()> condition = nullptr)
    {
        shownAt = 0;
        framesUntilShown = 0;
        shows = std::move(condition);
    }

    /// Until no event is pending and no frame follows for a while.
    void settle()
    {
        for (int round = 0; round < 50; ++round) {
            const int before = frames;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QElapsedTimer quiet;
            quiet.start();
            while (quiet.elapsed() < 30)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (frames == before)
                return;
        }
    }

    /// Items of that name in the window's item tree (delegates have no QObject parent).
    QList<QQuickItem*> named(const QString& name) const
    {
        QList<QQuickItem*> out;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            if (at->objectName() == name)
                out.push_back(at);
            for (QQuickItem* child : at->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return out;
    }
    QQuickItem* find(const QString& name) const
    {
        for (QQuickItem* item : named(name))
            if (item->window() == window.get() && item->isVisible())
                return item;
        return nullptr;
    }
    /// Whether an item of that name is drawn and lies in the list's view (or,
    /// outside the list, anywhere in the window).
    bool inView(QQuickItem* item) const
    {
        if (!item || item->window() != window.get() || !item->isVisible())
            return false;
        const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        QRectF view = QRectF(0, 0, window->width(), window->height());
        if (body->isAncestorOf(item))
            view = body->mapRectToScene(QRectF(0, 0, body->width(), body->height()));
        return r.intersects(view);
    }
    bool shownInView(const QString& name) const
    {
        for (QQuickItem* item : named(name))
            if (inView(item))
                return true;
        return false;
    }
    QPoint centre(QQuickItem* item) const { return item->mapToScene({item->width() / 2, item->height() / 2}).toPoint(); }

    /// Scrolls the list so that `item` stands `offset` px below the view's top.
    void scrollTo(QQuickItem* item, qreal offset = 120)
    {
        const qreal inContent = item->mapToItem(body->property("contentItem").value<QQuickItem*>(), QPointF(0, 0)).y();
        const qreal maxY = std::max(0.0, body->property("contentHeight").toReal() - body->height());
        body->setProperty("contentY", std::clamp(inContent - offset, 0.0, maxY));
        settle();
    }
    void scrollTop()
    {
        body->setProperty("contentY", 0);
        settle();
    }
};

double pct(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t at = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[at];
}

struct Sample {
    double total = 0, cpu = 0, call = 0, cmd = 0, rebuild = 0, group = 0, models = 0, turn = 0, polish = 0, sync = 0,
           render = 0, frames = 0, made = 0, dropped = 0;
};

struct Operation {
    QString name;
    /// Untimed: brings the screen to where the input goes; returns false to skip.
    std::function<bool(Screen&, int)> prepare;
    /// The input (timed from its start).
    std::function<void(Screen&)> input;
    /// Whether the scene shows the result.
    std::function<bool(Screen&)> shown;
    /// Untimed, after the frame: undoes what the step changed, when needed.
    std::function<void(Screen&)> restore;
};

// --- helpers over the list ---

std::vector<ListItem> items() { return data->engine->itemsFor(listId); }
int uncheckedCount() { return data->engine->uncheckedCount(listId); }
int itemTotal = 0;
// The number in the name of a checked-off item ("Item N"), the k-th of them
// counting round: names the add field offers at every list size.
int checkedName(int k)
{
    const int unchecked = std::min(maxUncheckedItems, itemTotal / 2);
    return unchecked + k % std::max(1, itemTotal - unchecked);
}
std::optional<ListItem> item(const QString& id)
{
    for (const ListItem& i : items())
        if (i.id == id)
            return i;
    return std::nullopt;
}
std::optional<ListItem> uncheckedNamed(const QString& name)
{
    for (const ListItem& i : items())
        if (i.name == name && !i.checked)
            return i;
    return std::nullopt;
}

struct Context {
    QString id;
    QString name;
    QString other;
    QPoint at;
    QPoint to;
    bool wasChecked = false;
    std::optional<QString> addedId;
    qreal y = 0;
};
Context ctx;

ListScreenModel* twin = nullptr;

// The timed span on its own, by name, for profilers (profile_spans.sh).
// With BENCH_SPANS=FILE, each span's start and end on CLOCK_MONOTONIC go to FILE,
// a line each, to keep only their samples of `perf record -k mono`.
double monotonicSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

__attribute__((noinline)) bool timedSpan(Screen& screen, const Operation& op, qint64& called)
{
    static FILE* spans = qEnvironmentVariableIsSet("BENCH_SPANS")
                             ? std::fopen(qgetenv("BENCH_SPANS").constData(), "w")
                             : nullptr;
    const double start = monotonicSeconds();
    op.input(screen);
    called = now();
    const bool shown = screen.waitShown([&] { return op.shown(screen); });
    if (spans)
        std::fprintf(spans, "%.9f %.9f\n", start, monotonicSeconds());
    return shown;
}

std::vector<Sample> run(Screen& screen, const Operation& op, int runs)
{
    std::vector<Sample> out;
    int failures = 0;
    for (int i = 0; i < runs && failures < 5; ++i) {
        if (!op.prepare(screen, i)) {
            if (qEnvironmentVariableIsSet("BENCH_DEBUG"))
                std::fprintf(stderr, "%s: run %d could not be prepared (%s)\n", qPrintable(op.name), i, qPrintable(ctx.id));
            ++failures;
            continue;
        }
        screen.settle();
        twin->apply(data->grouping());
        changeMarks = {};
        screen.arm([&] { return op.shown(screen); });
        objectsMade = objectsDropped = 0;
        qtHookData[addObjectHook] = reinterpret_cast<quintptr>(&countMade);
        qtHookData[removeObjectHook] = reinterpret_cast<quintptr>(&countDropped);
        const double cpu0 = threadCpuNs();
        const qint64 t0 = now();
        qint64 called = 0;
        const bool ok = timedSpan(screen, op, called);
        const double cpu1 = threadCpuNs();
        screen.settle();
        qtHookData[addObjectHook] = 0;
        qtHookData[removeObjectHook] = 0;
        if (!ok) {
            ++failures;
            std::fprintf(stderr, "%s: run %d did not show its result\n", qPrintable(op.name), i);
            if (qEnvironmentVariableIsSet("BENCH_DEBUG")) {
                const auto added = uncheckedNamed(ctx.name);
                QQuickItem* t = added ? screen.find("item-title-" + added->id) : nullptr;
                std::fprintf(stderr, "  name %s added %s made %p field '%s' y %g\n", qPrintable(ctx.name),
                             added ? qPrintable(added->id + " store " + added->storeId.value_or("-")) : "-", (void*)t,
                             qPrintable(screen.find("add-item-field")->property("text").toString()),
                             t ? t->mapToScene({0, 0}).y() : -1.0);
            }
            if (op.restore)
                op.restore(screen);
            continue;
        }
        Sample s;
        const auto ms = [](qint64 from, qint64 to) { return from && to ? double(to - from) / 1e6 : 0.0; };
        const Phases& p = screen.shownPhases;
        s.total = ms(t0, screen.shownAt);
        s.cpu = (cpu1 - cpu0) / 1e6;
        s.call = ms(t0, called);
        s.cmd = changeMarks.first ? ms(t0, changeMarks.first) : 0;
        s.rebuild = changeMarks.first ? ms(changeMarks.first, changeMarks.last) : 0;
        s.turn = p.requested > called ? ms(called, p.requested) : 0;
        s.polish = ms(p.requested, p.polished);
        s.sync = ms(p.polished, p.synchronized);
        s.render = ms(p.rendering, p.rendered);
        s.frames = screen.framesUntilShown;
        s.made = double(objectsMade);
        s.dropped = double(objectsDropped);
        // The same regrouping and model diff, without views.
        const qint64 g0 = now();
        const ListGrouping grouping = data->grouping();
        const qint64 g1 = now();
        twin->apply(grouping);
        s.group = ms(g0, g1);
        s.models = ms(g1, now());
        out.push_back(s);
        if (op.restore) {
            op.restore(screen);
            screen.settle();
        }
    }
    return out;
}

void report(const QString& name, const std::vector<Sample>& samples)
{
    if (samples.empty()) {
        std::printf("%-22s  (no result)\n", qPrintable(name));
        return;
    }
    std::vector<double> col;
    const auto med = [&](double Sample::*field) {
        col.clear();
        for (const Sample& s : samples)
            col.push_back(s.*field);
        return pct(col, 0.5);
    };
    col.clear();
    for (const Sample& s : samples)
        col.push_back(s.total);
    const double p50 = pct(col, 0.5), p90 = pct(col, 0.9), max = pct(col, 1.0);
    std::printf("%-22s %3zu %7.1f %7.1f %7.1f %7.1f | %6.1f %6.1f %6.1f %6.1f %6.1f %6.1f %6.1f %6.1f %6.1f | %3.0f %6.0f %6.0f\n",
                qPrintable(name), samples.size(), p50, p90, max, med(&Sample::cpu), med(&Sample::call),
                med(&Sample::cmd), med(&Sample::rebuild), med(&Sample::group), med(&Sample::models),
                med(&Sample::turn), med(&Sample::polish), med(&Sample::sync), med(&Sample::render),
                med(&Sample::frames), med(&Sample::made), med(&Sample::dropped));
    std::fflush(stdout);
}

void click(Screen& s, QPoint p, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(s.window.get(), button, {}, p);
}

/// The first item of the first block of a store group.
QString firstItemOfGroup(Screen& s, int group, int block = 0)
{
    StoreGroupsModel* groups = s.state->model()->storeGroups();
    if (group >= groups->count())
        return {};
    SectionBlocksModel* blocks = groups->blocksAt(group);
    if (!blocks || block >= blocks->count() || blocks->itemsAt(block)->count() == 0)
        return {};
    return blocks->itemsAt(block)->itemAt(0).id;
}

void typeText(Screen& s, const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(s.window.get(), c.toLatin1());
}

void focusField(Screen& s)
{
    QQuickItem* field = s.find("add-item-field");
    if (field && !field->hasActiveFocus())
        click(s, s.centre(field));
    s.settle();
}

/// Brings the list under the limit, so that adds and unchecks are allowed.
void belowLimit(Screen& s)
{
    if (uncheckedCount() < maxUncheckedItems)
        return;
    for (const ListItem& i : items())
        if (!i.checked && i.name.startsWith("Item ")) {
            data->engine->setChecked(listId, i, true);
            break;
        }
    s.settle();
}


std::vector<Operation> operations()
{
    std::vector<Operation> ops;

    // A negative group is the middle one of the store groups holding items.
    const auto checkOff = [](int group) {
        return [group](Screen& s, int) mutable {
            s.settle();
            ctx = {};
            if (group < 0) {
                std::vector<int> filled;
                for (int g = 0; g < s.state->model()->storeGroups()->count(); ++g)
                    if (!firstItemOfGroup(s, g).isEmpty())
                        filled.push_back(g);
                group = filled.empty() ? 0 : filled[filled.size() / 2];
            }
            ctx.id = firstItemOfGroup(s, group);
            if (ctx.id.isEmpty())
                return false;
            if (QQuickItem* slot = s.find("store-slot-" + s.state->model()->storeGroups()->groupAt(group).store.id))
                s.scrollTo(slot);
            QQuickItem* box = s.find("check-" + ctx.id);
            if (!box)
                return false;
            s.scrollTo(box);
            box = s.find("check-" + ctx.id);
            if (!box || !s.inView(box))
                return false;
            ctx.at = s.centre(box);
            return true;
        };
    };
    const auto clickAt = [](Screen& s) { click(s, ctx.at); };
    const auto rowGone = [](Screen& s) { return !s.shownInView("item-title-" + ctx.id); };
    const auto uncheckAgain = [](Screen& s) {
        if (const auto i = item(ctx.id); i && i->checked)
            data->engine->setChecked(listId, *i, false);
        s.settle();
    };

    ops.push_back({"check-off (top)", checkOff(0), clickAt, rowGone, {}});
    // The item just checked off, from the top of the Recently Checked Off group.
    ops.push_back({"uncheck",
                   [](Screen& s, int) {
                       if (ctx.id.isEmpty() || !item(ctx.id) || !item(ctx.id)->checked)
                           return false;
                       s.scrollTo(s.find("checked-group"), 40);
                       QQuickItem* box = s.find("check-" + ctx.id);
                       if (!box || !s.inView(box))
                           return false;
                       ctx.at = s.centre(box);
                       return true;
                   },
                   clickAt, rowGone, {}});
    ops.push_back({"check-off (middle)", checkOff(-1), clickAt, rowGone, uncheckAgain});

    const auto settledField = [](Screen& s, const QString& text) {
        belowLimit(s);
        s.scrollTop();
        focusField(s);
        s.state->addField()->setText(text);
        s.settle();
    };
    // The field is cleared and the item is in the list (its row, made when its
    // place is near the view, stands there in the same frame).
    const auto addedRowShown = [](Screen& s) {
        QQuickItem* field = s.find("add-item-field");
        if (!field || !field->property("text").toString().isEmpty())
            return false;
        const auto added = uncheckedNamed(ctx.name);
        if (!added)
            return false;
        ItemRowsModel* rows = nullptr;
        StoreGroupsModel* groups = s.state->model()->storeGroups();
        for (int g = 0; g < groups->count() && !rows; ++g) {
            if (SectionBlocksModel* blocks = groups->blocksAt(g))
                for (int b = 0; b < blocks->count() && !rows; ++b)
                    if (blocks->itemsAt(b)->rowOf(added->id) >= 0)
                        rows = blocks->itemsAt(b);
            if (!rows && groups->itemsAt(g)->rowOf(added->id) >= 0)
                rows = groups->itemsAt(g);
        }
        return rows != nullptr;
    };
    const auto dropAdded = [](Screen& s) {
        if (const auto added = uncheckedNamed(ctx.name)) {
            if (ctx.wasChecked)
                data->engine->setChecked(listId, *added, true);
            else
                data->engine->deleteItem(listId, *added);
        }
        s.state->addField()->setText(QString());
        s.settle();
    };
    ops.push_back({"add (type + Enter)",
                   [=](Screen& s, int i) {
                       ctx = {};
                       ctx.name = QString("Zephyr %1").arg(i);
                       settledField(s, QString());
                       typeText(s, ctx.name);
                       s.settle();
                       return s.find("add-item-field")->property("text").toString() == ctx.name;
                   },
                   [](Screen& s) { QTest::keyClick(s.window.get(), Qt::Key_Return); }, addedRowShown, dropAdded});
    ops.push_back({"add (click suggestion)",
                   [=](Screen& s, int i) {
                       ctx = {};
                       settledField(s, QString("Item %1").arg(checkedName(7 * i)));
                       QQuickItem* option = s.find("add-item-option-0");
                       if (!option)
                           return false;
                       ctx.name = option->property("name").toString();
                       ctx.wasChecked = !uncheckedNamed(ctx.name);
                       ctx.at = s.centre(option);
                       return !ctx.name.isEmpty();
                   },
                   clickAt, addedRowShown, dropAdded});
    ops.push_back({"keystroke (add field)",
                   [=](Screen& s, int i) {
                       ctx = {};
                       const QString typed = QString("Item %1").arg(QString::number(checkedName(0)).front());
                       settledField(s, typed);
                       ctx.name = typed + QString::number(i % 10);
                       return s.find("add-item-option-0") != nullptr;
                   },
                   [](Screen& s) { QTest::keyClick(s.window.get(), ctx.name.back().toLatin1()); },
                   [](Screen& s) {
                       // The field shows the text and the panel the rows offered for it.
                       QQuickItem* first = s.find("add-item-option-0");
                       QAbstractItemModel* rows = s.state->addField()->rows();
                       const QString offered =
                           rows->rowCount() ? rows->index(0, 0).data(SuggestionRowsModel::NameRole).toString() : QString();
                       return s.find("add-item-field")->property("text").toString() == ctx.name
                              && s.state->addField()->text() == ctx.name && first
                              && first->property("name").toString() == offered;
                   },
                   [](Screen& s) {
                       s.state->addField()->setText(QString());
                       s.settle();
                   }});

    // Rename of the first section of the first store, by its header's field.
    ops.push_back({"rename (section)",
                   [](Screen& s, int i) {
                       ctx = {};
                       s.scrollTop();
                       const QString section = s.state->model()->storeGroups()->blocksAt(0)->blockAt(0).section.id;
                       QQuickItem* header = s.find("section-" + section);
                       if (!header)
                           return false;
                       QQuickItem* title = header->findChild<QQuickItem*>("group-title");
                       const QPoint p = title->mapToScene({10, title->height() / 2}).toPoint();
                       click(s, p);
                       click(s, p);
                       s.settle();
                       QQuickItem* field = header->findChild<QQuickItem*>("rename-field");
                       if (!field || !field->isVisible())
                           return false;
                       field->setProperty("text", QString());
                       ctx.name = QString("Aisle %1").arg(i);
                       ctx.id = section;
                       typeText(s, ctx.name);
                       s.settle();
                       return true;
                   },
                   [](Screen& s) { QTest::keyClick(s.window.get(), Qt::Key_Return); },
                   [](Screen& s) {
                       QQuickItem* header = s.find("section-" + ctx.id);
                       if (!header)
                           return false;
                       QQuickItem* title = header->findChild<QQuickItem*>("group-title");
                       QQuickItem* field = header->findChild<QQuickItem*>("rename-field");
                       return title && title->isVisible() && title->property("text").toString() == ctx.name
                              && !(field && field->isVisible());
                   },
                   {}});

    // An item of the last block of the first store, dropped onto the second store's header.
    ops.push_back({"drag-drop (store)",
                   [](Screen& s, int) {
                       ctx = {};
                       StoreGroupsModel* groups = s.state->model()->storeGroups();
                       ctx.other = groups->groupAt(1).store.id;
                       // (A store far from the view has no header yet: its group is scrolled to.)
                       QQuickItem* slot = s.find("store-slot-" + ctx.other);
                       QQuickItem* first = s.find("store-slot-" + groups->groupAt(0).store.id);
                       if (!slot || !first)
                           return false;
                       s.scrollTo(slot, s.body->height() - 200 - 15);
                       QQuickItem* header = nullptr;
                       // The lowest row of the first store in view.
                       QQuickItem* row = nullptr;
                       std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
                           const QString name = at->objectName();
                           if (name.startsWith(QLatin1String("item-")) && name.mid(5).toInt() > 0 && s.inView(at)
                               && (!row || at->mapToScene({0, 0}).y() > row->mapToScene({0, 0}).y()))
                               row = at;
                           for (QQuickItem* child : at->childItems())
                               walk(child);
                       };
                       walk(first);
                       if (row)
                           ctx.id = row->objectName().mid(5);
                       header = s.find("store-" + ctx.other);
                       if (!row || !header || !s.inView(row) || !s.inView(header))
                           return false;
                       ctx.at = s.centre(row);
                       ctx.to = s.centre(header);
                       QTest::mousePress(s.window.get(), Qt::LeftButton, {}, ctx.at);
                       for (int step = 1; step <= 10; ++step) {
                           QTest::mouseMove(s.window.get(), ctx.at + (ctx.to - ctx.at) * step / 10);
                           QCoreApplication::processEvents();
                       }
                       return true;
                   },
                   [](Screen& s) { QTest::mouseRelease(s.window.get(), Qt::LeftButton, {}, ctx.to); },
                   [](Screen& s) {
                       const auto moved = item(ctx.id);
                       if (!moved || moved->storeId != ctx.other)
                           return false;
                       // Drawn only inside its new store's group now.
                       for (QQuickItem* row : s.named("item-title-" + ctx.id)) {
                           if (!s.inView(row))
                               continue;
                           QQuickItem* slot = s.find("store-slot-" + ctx.other);
                           if (!slot || !slot->isAncestorOf(row))
                               return false;
                       }
                       return true;
                   },
                   [](Screen& s) {
                       if (QQuickItem* undo = s.find("snack-bar-action"))
                           click(s, s.centre(undo));
                       s.settle();
                   }});

    // The second section of the first store dragged by its header above the first.
    ops.push_back({"section reorder",
                   [](Screen& s, int) {
                       ctx = {};
                       s.scrollTop();
                       SectionBlocksModel* blocks = s.state->model()->storeGroups()->blocksAt(0);
                       ctx.id = blocks->blockAt(1).section.id;
                       ctx.other = blocks->blockAt(0).section.id;
                       QQuickItem* header = s.find("section-" + ctx.id);
                       QQuickItem* target = s.find("section-block-" + ctx.other);
                       if (!header || !target)
                           return false;
                       QQuickItem* title = header->findChild<QQuickItem*>("group-title");
                       ctx.at = title->mapToScene({20, title->height() / 2}).toPoint();
                       ctx.to = target->mapToScene({target->width() / 2, 6}).toPoint();
                       QTest::mousePress(s.window.get(), Qt::LeftButton, {}, ctx.at);
                       for (int step = 1; step <= 10; ++step) {
                           QTest::mouseMove(s.window.get(), ctx.at + (ctx.to - ctx.at) * step / 10);
                           QCoreApplication::processEvents();
                       }
                       return true;
                   },
                   [](Screen& s) { QTest::mouseRelease(s.window.get(), Qt::LeftButton, {}, ctx.to); },
                   [](Screen& s) {
                       QQuickItem* moved = s.find("section-block-" + ctx.id);
                       QQuickItem* other = s.find("section-block-" + ctx.other);
                       if (!moved || !other)
                           return false;
                       const QPointF a = moved->mapToScene({0, 0}), b = other->mapToScene({0, 0});
                       return a.y() < b.y() || (a.y() == b.y() && a.x() < b.x());
                   },
                   {}});

    ops.push_back({"delete (menu)",
                   [](Screen& s, int) {
                       ctx = {};
                       s.scrollTop();
                       ctx.id = firstItemOfGroup(s, 0, 1);
                       ctx.name = item(ctx.id) ? item(ctx.id)->name : QString();
                       QQuickItem* row = s.find("item-" + ctx.id);
                       if (!row)
                           return false;
                       click(s, s.centre(row), Qt::RightButton);
                       s.settle();
                       QQuickItem* entry = s.find("item-delete-" + ctx.id);
                       if (!entry)
                           return false;
                       ctx.at = s.centre(entry);
                       return true;
                   },
                   clickAt,
                   [](Screen& s) {
                       QQuickItem* snack = s.find("snack-bar-action");
                       return !s.shownInView("item-title-" + ctx.id) && snack && s.inView(snack);
                   },
                   {}});
    ops.push_back({"undo (delete)",
                   [](Screen& s, int) {
                       if (ctx.id.isEmpty() || item(ctx.id))
                           return false;
                       QQuickItem* undo = s.find("snack-bar-action");
                       if (!undo)
                           return false;
                       ctx.at = s.centre(undo);
                       return true;
                   },
                   clickAt,
                   [](Screen& s) {
                       for (const ListItem& i : items())
                           if (i.name == ctx.name && !i.checked)
                               return s.shownInView("item-title-" + i.id);
                       return false;
                   },
                   {}});
    return ops;
}

void openScreen(int runs)
{
    std::vector<Sample> samples;
    int rows = 0;
    double rss = 0;
    for (int i = 0; i < runs; ++i) {
        objectsMade = objectsDropped = 0;
        qtHookData[addObjectHook] = reinterpret_cast<quintptr>(&countMade);
        qtHookData[removeObjectHook] = reinterpret_cast<quintptr>(&countDropped);
        const double cpu0 = threadCpuNs();
        const qint64 t0 = now();
        Sample s;
        {
            Screen screen;
            screen.arm();
            const QString first = QString::number(10000);
            const bool ok = screen.waitShown([&] {
                return screen.state->model()->state() == ListScreenModel::State::Grouped
                       && screen.shownInView("item-title-" + firstItemOfGroup(screen, 0));
            });
            s.total = double(screen.shownAt - t0) / 1e6;
            s.cpu = (threadCpuNs() - cpu0) / 1e6;
            s.polish = double(screen.shownPhases.polished - screen.shownPhases.requested) / 1e6;
            s.sync = double(screen.shownPhases.synchronized - screen.shownPhases.polished) / 1e6;
            s.render = double(screen.shownPhases.rendered - screen.shownPhases.rendering) / 1e6;
            s.frames = screen.framesUntilShown;
            s.made = double(objectsMade);
            screen.settle();
            int made = 0;
            std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
                made += at->objectName().startsWith(QLatin1String("item-title-")) ? 1 : 0;
                for (QQuickItem* child : at->childItems())
                    walk(child);
            };
            walk(screen.window->contentItem());
            rows = made;
            rss = residentMiB();
            if (!ok)
                std::fprintf(stderr, "open: run %d did not show its rows\n", i);
            else
                samples.push_back(s);
        }
        qtHookData[addObjectHook] = 0;
        qtHookData[removeObjectHook] = 0;
    }
    report("open", samples);
    std::printf("  open: item rows made %d, resident %.0f MiB after the last open\n", rows, rss);
}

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
    passOn = qInstallMessageHandler(countQmlWarnings);
    monotonic.start();
    int total = 2000, runs = 40;
    int writeDelay = -1;
    QStringList only;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--items")
            total = args[++i].toInt();
        else if (args[i] == "--runs")
            runs = args[++i].toInt();
        else if (args[i] == "--only")
            only = args[++i].split(',');
        else if (args[i] == "--write-delay")
            writeDelay = args[++i].toInt();
    }
    qml = std::make_unique<QQmlEngine>();
    qml->addImportPath(QStringLiteral("qrc:/qt/qml"));
    qml->addImportPath(QStringLiteral(PANTRIX_BUILD_QML_DIR));
    itemTotal = total;
    data = std::make_unique<Data>(total);
    if (writeDelay >= 0)
        data->engine->setEditWriteDelay(std::chrono::milliseconds(writeDelay));
    ListScreenModel twinModel;
    twin = &twinModel;

    QFile load(QStringLiteral("/proc/loadavg"));
    load.open(QIODevice::ReadOnly);
    std::printf("items %d (%d unchecked), runs %d, write delay %lld ms, load %s", total, uncheckedCount(), runs,
                (long long)(writeDelay >= 0 ? writeDelay : OfflineSync::editWriteDelay.count()), load.readAll().constData());
    std::printf("%-22s %3s %7s %7s %7s %7s | %6s %6s %6s %6s %6s %6s %6s %6s %6s | %3s %6s %6s\n", "interaction", "n",
                "median", "p90", "max", "cpu", "call", "cmd", "rebuild", "group", "models", "turn", "polish", "sync",
                "render", "frm", "made", "drop");
    const auto wanted = [&](const QString& name) {
        if (only.isEmpty())
            return true;
        for (const QString& o : only)
            if (name.startsWith(o))
                return true;
        return false;
    };
    {
        Screen screen;
        screen.settle();
        if (qEnvironmentVariableIsSet("BENCH_DEBUG")) {
            const int f0 = screen.frames;
            QElapsedTimer idle;
            idle.start();
            while (idle.elapsed() < 1000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::fprintf(stderr, "idle frames in 1 s: %d\n", screen.frames - f0);
        }
        for (const Operation& op : operations()) {
            if (!wanted(op.name) && !(op.name == "check-off (top)" && wanted("uncheck"))
                && !(op.name == "delete (menu)" && wanted("undo")))
                continue;
            if (op.name == "uncheck" || op.name == "undo (delete)")
                continue;
            if (op.name == "check-off (top)" || op.name == "delete (menu)") {
                // Runs in pairs with the step that undoes it.
                const bool first = op.name == "check-off (top)";
                const Operation* second = nullptr;
                static std::vector<Operation> all = operations();
                for (const Operation& o : all)
                    if (o.name == (first ? "uncheck" : "undo (delete)"))
                        second = &o;
                if (first)
                    belowLimit(screen);
                std::vector<Sample> a, b;
                for (int i = 0; i < runs; ++i) {
                    const auto x = run(screen, op, 1);
                    a.insert(a.end(), x.begin(), x.end());
                    const auto y = run(screen, *second, 1);
                    b.insert(b.end(), y.begin(), y.end());
                    if (y.empty() && first)
                        data->engine->setChecked(listId, *item(ctx.id), false);
                }
                report(op.name, a);
                report(second->name, b);
                continue;
            }
            report(op.name, run(screen, op, runs));
        }
    }
    if (wanted("open"))
        openScreen(std::max(10, runs / 4));
    std::printf("QML warnings: %d\n", qmlWarnings);
    data.reset();
    qml.reset();
    return 0;
}
