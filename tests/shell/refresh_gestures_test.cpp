/*
 * Feeds sequences of wheel events to WheelPull and checks after which event a refresh is due, then
 * checks the list of refresh keys. Each PullCase runs on a fresh WheelPull, so the pull builds up
 * only over the steps of its own case. The steps vary the delta, the scroll phase, whether the
 * view is at its top and whether a refresh is already running.
 */
#include "vantrel_core/refresh_gestures.h"

#include <QKeySequence>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The fields before refreshes are passed to wheel() in this order; refreshes is the answer
// expected from that call.
struct Step {
    QPointF pixels;
    QPointF angle;
    Qt::ScrollPhase phase;
    bool atTop;
    bool busy;
    bool refreshes;
};

struct PullCase {
    const char* name;
    std::vector<Step> steps;
};

// Default-constructed and so (0, 0): the event carries no delta of this kind.
const QPointF none;
// An angle delta of 120 is one notch of an ordinary mouse wheel, and a positive y scrolls up.
const QPointF notchUp(0, 120);
const QPointF notchDown(0, -120);
// A plain wheel reports no begin or end, so its pull can start again only through the movement
// itself.
constexpr auto wheelPhase = Qt::NoScrollPhase;

class WheelPulls : public ::testing::TestWithParam<PullCase> {};

TEST_P(WheelPulls, RefreshOncePulledFarEnoughAtTheTop)
{
    WheelPull pull;
    int i = 0;
    for (const Step& s : GetParam().steps) {
        // A mismatch does not stop the case, so the step number tells which event got the wrong
        // answer.
        EXPECT_EQ(pull.wheel(s.pixels, s.angle, s.phase, s.atTop, s.busy), s.refreshes) << "step " << i;
        ++i;
    }
}

// The trackpad cases frame the threshold: 50 + 40 = 90 is not enough, while 90 + 6 = 96 is. In the
// last case the ScrollEnd must clear the first 90, or the second 90 would refresh one step too
// early. The case name becomes part of the test name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, WheelPulls,
    ::testing::Values(
        PullCase{"TwoNotchesAtTheTop",
                 {{none, notchUp, wheelPhase, true, false, false}, {none, notchUp, wheelPhase, true, false, true}}},
        PullCase{"NotchesBelowTheTopOnlyScroll",
                 {{none, notchUp, wheelPhase, false, false, false},
                  {none, notchUp, wheelPhase, false, false, false},
                  {none, notchUp, wheelPhase, true, false, false},
                  {none, notchUp, wheelPhase, true, false, true}}},
        PullCase{"AScrollDownStartsAgain",
                 {{none, notchUp, wheelPhase, true, false, false},
                  {none, notchDown, wheelPhase, true, false, false},
                  {none, notchUp, wheelPhase, true, false, false},
                  {none, notchUp, wheelPhase, true, false, true}}},
        PullCase{"NothingWhileARefreshRuns",
                 {{none, notchUp, wheelPhase, true, true, false},
                  {none, notchUp, wheelPhase, true, true, false},
                  {none, notchUp, wheelPhase, true, false, false},
                  {none, notchUp, wheelPhase, true, false, true}}},
        PullCase{"OneRefreshPerPullUntilLetGo",
                 {{none, notchUp, wheelPhase, true, false, false},
                  {none, notchUp, wheelPhase, true, false, true},
                  {none, notchUp, wheelPhase, true, false, false},
                  {none, notchUp, wheelPhase, true, false, false},
                  {none, notchUp, wheelPhase, true, false, false},
                  {none, notchDown, wheelPhase, true, false, false},
                  {none, notchUp, wheelPhase, true, false, false},
                  {none, notchUp, wheelPhase, true, false, true}}},
        // A trackpad's pixels count as they are, not its rough angle.
        PullCase{"TrackpadPixels",
                 {{QPointF(0, 50), QPointF(0, 400), Qt::ScrollBegin, true, false, false},
                  {QPointF(0, 40), QPointF(0, 400), Qt::ScrollUpdate, true, false, false},
                  {QPointF(0, 10), QPointF(0, 100), Qt::ScrollUpdate, true, false, true}}},
        PullCase{"ANewTrackpadGestureStartsAgain",
                 {{QPointF(0, 90), none, Qt::ScrollUpdate, true, false, false},
                  {none, none, Qt::ScrollEnd, true, false, false},
                  {QPointF(0, 90), none, Qt::ScrollBegin, true, false, false},
                  {QPointF(0, 6), none, Qt::ScrollUpdate, true, false, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RefreshKeys, ThePlatformsRefreshKeyAndCtrlROnceEach)
{
    const QStringList keys = refreshKeySequences();
    EXPECT_TRUE(keys.contains("Ctrl+R"));
    EXPECT_EQ(keys.count("Ctrl+R"), 1);
    // A platform may bind several keys to Refresh, and Ctrl+R may be among them, yet each must be
    // listed once. The comparison uses the portable text, as the native form differs between
    // platforms.
    for (const QKeySequence& s : QKeySequence::keyBindings(QKeySequence::Refresh))
        EXPECT_EQ(keys.count(s.toString(QKeySequence::PortableText)), 1) << s.toString().toStdString();
    // The set drops duplicates, so equal sizes mean that no sequence is listed twice.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
}

} // namespace
