/*
 * Sends real mouse and touch events to a click area in a window and counts its single and double
 * click signals. The area runs on a fake clock, so the tests step to either side of its time
 * limits without waiting. A single click is reported after the time for a second one has run out,
 * so each test advances the clock before it counts singles.
 */
#include "vantrel_core/double_click_area.h"

#include "support/quick_fixture.h"
#include "support/fake_clock.h"

#include <QPointingDevice>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

// A title inside a click area, beside a button-like child that takes its presses.
class DoubleClickAreaTest : public QuickFixture {
protected:
    FakeClock clock;
    DoubleClickArea* area = nullptr;

    void SetUp() override
    {
        // The taker covers x 200 to 300, so a click at x 250 reaches a child that accepts the
        // press.
        load(R"(
            DoubleClickArea {
                objectName: "area"; width: 300; height: 40
                Text { text: "Milk"; width: 200; height: 40 }
                MouseArea { objectName: "taker"; x: 200; width: 100; height: 40 }
            }
        )");
        area = item<DoubleClickArea>("area");
        area->setClock(clock);
    }
    void click(QPoint p) { QTest::mouseClick(window.get(), Qt::LeftButton, {}, p); }
};

TEST_F(DoubleClickAreaTest, ClicksCloseInTimeAndPlaceAreADoubleClick)
{
    QSignalSpy single(area, &DoubleClickArea::singleClicked);
    QSignalSpy dbl(area, &DoubleClickArea::doubleClicked);
    click({50, 20});
    clock.advance(250ms);
    click({60, 20});
    // Runs well past the 300 ms wait, so a single click still pending would be counted.
    clock.advance(1000ms);
    EXPECT_EQ(dbl.count(), 1);
    EXPECT_EQ(single.count(), 0);
}

TEST_F(DoubleClickAreaTest, ClicksThreeHundredMsApartAreTwoSingles)
{
    QSignalSpy single(area, &DoubleClickArea::singleClicked);
    QSignalSpy dbl(area, &DoubleClickArea::doubleClicked);
    click({50, 20});
    // At 299 ms a second click could still come, so nothing is reported; one more millisecond
    // settles it as a single.
    clock.advance(299ms);
    EXPECT_EQ(single.count(), 0);
    clock.advance(1ms);
    EXPECT_EQ(single.count(), 1);
    click({50, 20});
    clock.advance(300ms);
    EXPECT_EQ(single.count(), 2);
    EXPECT_EQ(dbl.count(), 0);
}

TEST_F(DoubleClickAreaTest, SeesClicksThatAChildTakes)
{
    QSignalSpy dbl(area, &DoubleClickArea::doubleClicked);
    click({250, 20});
    clock.advance(100ms);
    click({250, 20});
    EXPECT_EQ(dbl.count(), 1);
}

TEST_F(DoubleClickAreaTest, PressHeldTooLongIsNoClick)
{
    QSignalSpy single(area, &DoubleClickArea::singleClicked);
    QTest::mousePress(window.get(), Qt::LeftButton, {}, {50, 20});
    // The press lasts 600 ms, so its release does not count as a click, even after another second.
    clock.advance(600ms);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, {50, 20});
    clock.advance(1000ms);
    EXPECT_EQ(single.count(), 0);
}

} // namespace

namespace {

TEST_F(DoubleClickAreaTest, TwoTapsAreADoubleClick)
{
    QSignalSpy dbl(area, &DoubleClickArea::doubleClicked);
    QSignalSpy single(area, &DoubleClickArea::singleClicked);
    std::unique_ptr<QPointingDevice> touch(QTest::createTouchDevice());
    QTest::touchEvent(window.get(), touch.get()).press(0, {50, 20});
    QTest::touchEvent(window.get(), touch.get()).release(0, {50, 20});
    clock.advance(200ms);
    // The second tap is 200 ms later and a few pixels away, as fingers rarely land twice on one
    // spot.
    QTest::touchEvent(window.get(), touch.get()).press(0, {55, 22});
    QTest::touchEvent(window.get(), touch.get()).release(0, {55, 22});
    clock.advance(1000ms);
    EXPECT_EQ(dbl.count(), 1);
    EXPECT_EQ(single.count(), 0);
}

} // namespace
