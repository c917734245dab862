/*
 * Drives a click tracker with hand-made press and release events on a fake clock and counts the
 * single and double clicks it reports. A single click is reported late, because a second click may
 * still turn it into a double. The helpers therefore move the clock first and send the event
 * after, so a report that falls due in between comes out before the tracker sees the new event.
 */
#include "vantrel_core/double_click.h"

#include "support/fake_clock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class DoubleClickTrackerTest : public ::testing::Test {
protected:
    FakeClock clock;
    int singles = 0;
    int doubles = 0;
    // Declared after the clock and the counters because it uses them; it is also destroyed before
    // them.
    DoubleClickTracker tracker{clock, [this] { ++doubles; }, [this] { ++singles; }};

    const UtcTime origin = clock.now();

    // Moves the clock to `at` after the start of the test; event times follow the clock.
    std::chrono::milliseconds at(std::chrono::milliseconds t)
    {
        // Takes an absolute test time and advances by the difference; the division turns the
        // clock's microseconds into milliseconds. Times must not run backwards within a test.
        clock.advance(t - std::chrono::milliseconds((clock.now() - origin).count() / 1000));
        return t;
    }
    void down(std::chrono::milliseconds t, QPointF pos, bool mouse = true, bool primary = true)
    {
        tracker.pointerDown({pos, at(t), mouse, primary});
    }
    void up(std::chrono::milliseconds t, QPointF pos, bool mouse = true)
    {
        // Releases carry primary as false and clicks still count, so the button matters on the
        // press alone.
        tracker.pointerUp({pos, at(t), mouse, false});
    }
    // A press at `t` held for `hold`, released at the same place.
    void click(std::chrono::milliseconds t, QPointF pos, std::chrono::milliseconds hold = 50ms)
    {
        down(t, pos);
        up(t + hold, pos);
    }
};

struct PairCase {
    const char* name;
    std::chrono::milliseconds gap; // release to release
    QPointF secondAt;
    int doubles;
    int singles;
};

class ClickPairs : public DoubleClickTrackerTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(ClickPairs, TellsDoubleFromTwoSingles)
{
    const auto& c = GetParam();
    click(0ms, {10, 10});
    click(c.gap, c.secondAt);
    at(2000ms);
    EXPECT_EQ(doubles, c.doubles);
    EXPECT_EQ(singles, c.singles);
}

// With a 50ms hold, "close" releases at 50ms and 300ms, a gap of 250ms. A gap of 300ms is already
// too late, as the first single is reported at that moment. For distance, 18 pixels (10 to 28)
// still pairs and 19 does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClickPairs,
    ::testing::Values(PairCase{"close", 250ms, {20, 10}, 1, 0}, PairCase{"tooLate", 300ms, {10, 10}, 0, 2},
                      // The second click replaces the first one's pending report.
                      PairCase{"tooFar", 100ms, {10, 29}, 0, 1}, PairCase{"atSlop", 100ms, {10, 28}, 1, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(DoubleClickTrackerTest, SingleClickIsReported300msLate)
{
    click(0ms, {5, 5});
    // The wait counts from the release at 50ms, so the report is due at 350ms.
    at(349ms);
    EXPECT_EQ(singles, 0);
    at(350ms);
    EXPECT_EQ(singles, 1);
}

TEST_F(DoubleClickTrackerTest, LongPressIsNoClick)
{
    click(0ms, {5, 5}, 600ms);
    at(2000ms);
    EXPECT_EQ(singles, 0);
    // ... and it breaks a pending pair.
    click(3000ms, {5, 5});
    down(3100ms, {5, 5});
    up(3700ms, {5, 5});
    // Released at 3800ms, 100ms after the long press ended; had that press counted as a click,
    // this would make a double.
    click(3750ms, {5, 5});
    at(5000ms);
    EXPECT_EQ(doubles, 0);
}

TEST_F(DoubleClickTrackerTest, SecondaryMousePressIsNoClick)
{
    down(0ms, {5, 5}, true, false);
    up(10ms, {5, 5});
    at(1000ms);
    EXPECT_EQ(singles, 0);
}

TEST_F(DoubleClickTrackerTest, ReleaseFarFromPressIsNoClick)
{
    down(0ms, {5, 5}, false, false);
    up(10ms, {5, 25}, false);
    at(1000ms);
    EXPECT_EQ(singles, 0);
}

TEST_F(DoubleClickTrackerTest, DisposeCancelsPendingSingleClick)
{
    click(0ms, {5, 5});
    tracker.dispose();
    at(1000ms);
    EXPECT_EQ(singles, 0);
}

TEST(DoubleClickTrackerWithoutSingle, DoubleClickStillWorks)
{
    FakeClock clock;
    int doubles = 0;
    DoubleClickTracker tracker(clock, [&] { ++doubles; });
    tracker.pointerDown({{0, 0}, 0ms, false, true});
    tracker.pointerUp({{0, 0}, 10ms, false, true});
    // Without a single-click callback there is nothing to report late, so no timer is started.
    EXPECT_EQ(clock.activeTimerCount(), 0);
    tracker.pointerDown({{0, 0}, 100ms, false, true});
    tracker.pointerUp({{0, 0}, 110ms, false, true});
    EXPECT_EQ(doubles, 1);
}

} // namespace
