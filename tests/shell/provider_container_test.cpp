/*
 * Runs the provider container against small provider graphs built inside the tests and checks when
 * values are created, rebuilt, overridden, reported and disposed of. Graph chains a counter to a
 * parity and the parity to a label; its build counts and event log show which builders ran and
 * which values were dropped. Tests change the counter through its notifier and then read or count.
 * Builders capture their graph and locals by pointer or reference, so these are declared before
 * the container and outlive it. Tests with futures turn the event loop with settle() before they
 * look at a result.
 */
#include "vantrel_core/platform/provider_container.h"

#include <QCoreApplication>
#include <QPromise>
#include <gtest/gtest.h>

namespace {

class Counter : public QObject {
    Q_OBJECT
public:
    int value() const { return m_value; }
    // Emits on each call, even when the value stays the same, so it is up to the container to tell
    // a real change from a repeated value.
    void set(int v)
    {
        m_value = v;
        emit valueChanged();
    }

signals:
    void valueChanged();

private:
    int m_value = 0;
};

struct Log {
    std::vector<std::string> events;
};

// Makes five passes, because an event handled in one pass may post another that is delivered only
// in the next.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// A small graph: counter -> parity (a value that watches) -> label (watches parity).
struct Graph {
    Log log;
    // Counted inside the builder, so a read that is served from the kept value leaves the number
    // alone.
    int parityBuilds = 0;
    int labelBuilds = 0;
    // Joins the notifier with its getter and change signal: read() and watch() give the int, while
    // notifier() gives the Counter itself.
    NotifierProvider<Counter, int> counterProvider{"counterProvider", [](Ref&) { return std::make_shared<Counter>(); },
                                                   &Counter::value, &Counter::valueChanged};
    Provider<bool> parityProvider{"parityProvider", [this](Ref& ref) {
                                      ++parityBuilds;
                                      const bool even = ref.watch(counterProvider) % 2 == 0;
                                      // Captures even by value, so the logged entry names the
                                      // value being dropped and not the one that replaces it.
                                      ref.onDispose([this, even] { log.events.push_back(even ? "drop even" : "drop odd"); });
                                      return even;
                                  }};
    // Holds a shared_ptr so that a test can tell a kept label from a rebuilt one with the same
    // text.
    Provider<std::shared_ptr<QString>> labelProvider{"labelProvider", [this](Ref& ref) {
                                                         ++labelBuilds;
                                                         return std::make_shared<QString>(
                                                             ref.watch(parityProvider) ? "even" : "odd");
                                                     }};
};

TEST(ProviderContainer, CreatesOnFirstUseAndKeepsTheValue)
{
    Graph g;
    ProviderContainer c;
    // Asking whether a value exists must not build it; the label first comes to life in the read
    // below.
    EXPECT_FALSE(c.exists(g.labelProvider));
    auto first = c.read(g.labelProvider);
    EXPECT_EQ(*first, "even");
    // Compares pointers, so a second build would fail here even though its text is also "even".
    EXPECT_EQ(c.read(g.labelProvider), first);
    EXPECT_TRUE(c.exists(g.parityProvider));
    EXPECT_EQ(g.labelBuilds, 1);
    EXPECT_EQ(g.parityBuilds, 1);
}

TEST(ProviderContainer, RebuildsWatchersOnlyWhenTheWatchedValueChanges)
{
    Graph g;
    ProviderContainer c;
    auto before = c.read(g.labelProvider);
    auto counter = c.notifier(g.counterProvider);

    counter->set(2); // parity rebuilt, still even: label stays
    EXPECT_EQ(g.parityBuilds, 2);
    EXPECT_EQ(g.labelBuilds, 1);
    EXPECT_EQ(c.read(g.labelProvider), before);

    counter->set(3); // parity changes: label rebuilt
    EXPECT_EQ(g.labelBuilds, 2);
    EXPECT_EQ(*c.read(g.labelProvider), "odd");
    EXPECT_EQ(c.read(g.counterProvider), 3);
    // Three builds leave two entries: the parity of 0 goes at set(2) and the parity of 2 at
    // set(3), while the odd one is still in use.
    EXPECT_EQ(g.log.events, (std::vector<std::string>{"drop even", "drop even"}));
}

TEST(ProviderContainer, OverridesAtTheRootReplaceTheBuild)
{
    Graph g;
    // The builder throws, so the provider works only where it is overridden; the exception leaves
    // read() with its type and text intact.
    Provider<QString> mustOverride{"tokenStoreProvider", [](Ref&) -> QString {
                                       throw UnimplementedProviderError("The app must override tokenStoreProvider.");
                                   }};
    {
        ProviderContainer c;
        try {
            c.read(mustOverride);
            FAIL() << "expected a failure";
        } catch (const UnimplementedProviderError& e) {
            EXPECT_STREQ(e.what(), "The app must override tokenStoreProvider.");
        }
    }
    // Parity is pinned to false although the counter starts at 0, which is even, so the label must
    // read "odd".
    ProviderContainer c({mustOverride.overrideWithValue("secure"), g.parityProvider.overrideWithValue(false)});
    EXPECT_EQ(c.read(mustOverride), "secure");
    EXPECT_EQ(*c.read(g.labelProvider), "odd");
    c.notifier(g.counterProvider)->set(4); // the override watches nothing
    EXPECT_EQ(*c.read(g.labelProvider), "odd");
    // Zero shows that the replaced builder never ran, and so never set up its watch on the
    // counter.
    EXPECT_EQ(g.parityBuilds, 0);
}

TEST(ProviderContainer, ListenersHearEveryChangeWithoutRebuilding)
{
    Graph g;
    std::vector<std::pair<int, int>> heard;
    int builds = 0;
    Provider<int> listener{"listener", [&](Ref& ref) {
                               ++builds;
                               // With listen() the callback gets the old and the new value and the
                               // builder is not run again, unlike with watch().
                               ref.listen(g.counterProvider, [&](int prev, int next) { heard.emplace_back(prev, next); });
                               return 0;
                           }};
    ProviderContainer c;
    c.read(listener);
    auto counter = c.notifier(g.counterProvider);
    counter->set(1);
    counter->set(5);
    EXPECT_EQ(builds, 1);
    // The counter starts at 0, so set(1) gives {0, 1} and set(5) gives {1, 5}; the starting value
    // itself is not reported.
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{0, 1}, {1, 5}}));

    std::vector<int> outside;
    {
        // The subscription lasts as long as sub, so it ends with this block and the 7 set
        // afterwards does not arrive.
        auto sub = c.listen(g.counterProvider, [&](int, int next) { outside.push_back(next); });
        counter->set(6);
    }
    counter->set(7); // subscription closed
    EXPECT_EQ(outside, (std::vector<int>{6}));
}

TEST(ProviderContainer, DisposesValuesInReverseOrderWhenItGoesAway)
{
    Graph g;
    std::vector<std::string> order;
    Provider<int> base{"base", [&](Ref& ref) {
                           ref.onDispose([&] { order.push_back("base"); });
                           return 1;
                       }};
    // The build of top needs base, so base must still be there while top is dropped: top's
    // callback runs first.
    Provider<int> top{"top", [&](Ref& ref) {
                          ref.onDispose([&] { order.push_back("top"); });
                          return ref.watch(base) + 1;
                      }};
    {
        ProviderContainer c;
        EXPECT_EQ(c.read(top), 2);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"top", "base"}));
}

TEST(ProviderContainer, ReportsACircleInsteadOfRecursing)
{
    // Each lambda reaches the other member through this, which works because neither runs before
    // the whole struct is built.
    struct Circle {
        Provider<int> a{"a", [this](Ref& ref) { return ref.watch(b); }};
        Provider<int> b{"b", [this](Ref& ref) { return ref.watch(a); }};
    } circle;
    ProviderContainer c;
    EXPECT_THROW(c.read(circle.a), ProviderCycleError);
}

TEST(ProviderContainer, FutureProviderGoesFromLoadingToDataOrError)
{
    QPromise<QString> promise;
    FutureProvider<QString> version{"appVersionProvider", [&](Ref&) { return promise.future(); }};
    ProviderContainer c;
    // The promise has not been started, so its future is unfinished and the provider has nothing
    // but a loading state to give.
    EXPECT_TRUE(c.read(version).isLoading());
    std::vector<AsyncValue<QString>> seen;
    auto sub = c.listen(version, [&](const auto&, const auto& next) { seen.push_back(next); });
    promise.start();
    promise.addResult(QStringLiteral("1.0.0 (1)"));
    promise.finish();
    settle();
    // A single change is heard, from loading to data; starting the promise and adding the result
    // are not reported on their own.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(c.read(version), AsyncValue<QString>::data("1.0.0 (1)"));

    FutureProvider<int> failing{"failing", [](Ref&) {
                                    return QtFuture::makeExceptionalFuture<int>(std::make_exception_ptr(std::runtime_error("no version")));
                                }};
    c.read(failing);
    settle();
    EXPECT_TRUE(c.read(failing).hasError());
    EXPECT_EQ(c.read(failing).error, "no version");
}

TEST(ProviderContainer, DropsTheResultOfAnOutdatedFuture)
{
    Graph g;
    std::vector<std::shared_ptr<QPromise<int>>> promises;
    FutureProvider<int> doubled{"doubled", [&](Ref& ref) {
                                    // The value is ignored; the watch is there so that a counter
                                    // change runs this builder again and yields a second future.
                                    ref.watch(g.counterProvider);
                                    promises.push_back(std::make_shared<QPromise<int>>());
                                    promises.back()->start();
                                    return promises.back()->future();
                                }};
    ProviderContainer c;
    c.read(doubled);
    c.notifier(g.counterProvider)->set(1); // rebuild: a second future
    ASSERT_EQ(promises.size(), 2u);
    // The first future delivers 10 after it was replaced. The provider must go on loading, since
    // it now waits for the second one.
    promises[0]->addResult(10);
    promises[0]->finish();
    settle();
    EXPECT_TRUE(c.read(doubled).isLoading());
    promises[1]->addResult(2);
    promises[1]->finish();
    settle();
    EXPECT_EQ(c.read(doubled).value, 2);
}

#include "provider_container_test.moc"
