#pragma once

#include "support/quick_window.h"

/// A test over a plain 400 x 600 window holding the QML it loads, for items
/// that need no controls around them.
class QuickFixture : public ::testing::Test, public QuickWindow {
protected:
    void load(const QByteArray& body) { ASSERT_TRUE(QuickWindow::load(body, {400, 600}, Frame::Window)); }
};
