// The points of the guest warning page: a point that wraps continues under its
// own text, not under the bullet.
#include "support/quick_window.h"

namespace {

TEST(GuestWarningView, WrappedPointsHangUnderTheirText)
{
    QuickWindow ui;
    ASSERT_TRUE(ui.load("GuestWarning { width: 240 }"));
    for (int i = 0; i < 3; ++i) {
        QQuickItem* bullet = ui.item("guest-warning-bullet-" + QString::number(i));
        QQuickItem* point = ui.item("guest-warning-point-" + QString::number(i));
        ASSERT_TRUE(bullet && point);
        EXPECT_GT(point->property("lineCount").toInt(), 1) << i;
        const QRectF b = ui.sceneRect(bullet);
        const QRectF p = ui.sceneRect(point);
        EXPECT_GT(p.left(), b.right()) << i;
        EXPECT_EQ(p.top(), b.top()) << i;
        EXPECT_LE(p.right(), 240) << i;
    }
}

} // namespace
