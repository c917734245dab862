/*
 * Checks how a window's frame is picked from the saved one and the screens present, and that frame
 * and maximised state survive a trip through a file. The choice is tested as a plain function over
 * rectangles, so no window or display is needed.
 */
#include "window_placement.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct PlacementCase {
    const char* name;
    // Empty stands for a first start, with nothing saved.
    std::optional<QRect> saved;
    // The first screen in the list is the primary one, where centring happens.
    QList<QRect> screens;
    QRect expected;
};

const QRect laptop(0, 0, 1280, 800);
// Begins at x 1280, just where the laptop's screen ends, so a frame at x 1500 is on this one
// alone.
const QRect rightMonitor(1280, 0, 1920, 1080);

} // namespace

TEST(WindowPlacement, ChoosesTheSavedFrameWhileItIsOnAScreen)
{
    // Centring 960x720 on 1280x800 gives x (1280 - 960) / 2 = 160 and y (800 - 720) / 2 = 40.
    // Pulling back keeps the size: 1280 - 700 = 580. The sliver shows 1280 - 1250 = 30 pixels.
    const PlacementCase cases[] = {
        {"first start: centred on the primary screen", std::nullopt, {laptop}, QRect(160, 40, 960, 720)},
        {"first start on a small screen: as large as the screen", std::nullopt, {QRect(0, 0, 800, 600)}, QRect(0, 0, 800, 600)},
        {"saved frame on the screen", QRect(40, 30, 700, 560), {laptop}, QRect(40, 30, 700, 560)},
        {"saved on the second screen, which is still there", QRect(1500, 100, 800, 600), {laptop, rightMonitor},
         QRect(1500, 100, 800, 600)},
        {"the second screen was unplugged: centred on the primary", QRect(1500, 100, 800, 600), {laptop},
         QRect(160, 40, 960, 720)},
        {"hanging over the right edge: pulled back on", QRect(1000, 100, 700, 500), {laptop}, QRect(580, 100, 700, 500)},
        {"only a sliver showing: centred instead", QRect(1250, 100, 700, 500), {laptop}, QRect(160, 40, 960, 720)},
        {"larger than its screen: shrunk to it", QRect(0, 0, 3000, 2000), {laptop}, QRect(0, 0, 1280, 800)},
        {"smaller than the least size: grown to it", QRect(100, 100, 200, 200), {laptop}, QRect(100, 100, 360, 480)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window_placement::choose(c.saved, c.screens), c.expected) << c.name;
}

TEST(WindowPlacement, FileKeepsTheFrameAndTheMaximisedState)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("window.ini");
    // A file that does not exist yet gives no placement.
    EXPECT_FALSE(window_placement::load(path));
    window_placement::save(path, {QRect(12, 34, 567, 678), true});
    const auto back = window_placement::load(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->frame, QRect(12, 34, 567, 678));
    EXPECT_TRUE(back->maximized);
}
