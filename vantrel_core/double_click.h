#pragma once

#include <QPointF>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class OneShotTimer;

/// A raw pointer event as the click tracker sees it.
struct ClickPointerEvent {
    QPointF position;               ///< local position
    std::chrono::milliseconds time; ///< time stamp
    bool mouse = false;             ///< from a mouse (as opposed to touch, pen, ...)
    bool primaryButton = true;      ///< for a mouse press: the primary button is down
};

/// Tells single clicks from double clicks from raw pointer-down and pointer-up
/// events. A single click is reported 300 ms after its release, and not at all
/// when a second click turns it into a double click.
class DoubleClickTracker {
public:
    static constexpr std::chrono::milliseconds maxPressDuration{500};
    static constexpr std::chrono::milliseconds doubleClickInterval{300};
    static constexpr double slop = 18;

    DoubleClickTracker(Clock& clock, std::function<void()> onDoubleClick, std::function<void()> onSingleClick = {});
    ~DoubleClickTracker();

    void pointerDown(const ClickPointerEvent& event);
    void pointerUp(const ClickPointerEvent& event);
    /// Cancels a pending single click; the owner calls it when it goes.
    void dispose();

    void setOnSingleClick(std::function<void()> onSingleClick) { this->onSingleClick = std::move(onSingleClick); }
    void setOnDoubleClick(std::function<void()> onDoubleClick) { this->onDoubleClick = std::move(onDoubleClick); }

private:
    struct Click {
        QPointF position;
        std::chrono::milliseconds time;
    };
    void cancelSingleClick();

    std::function<void()> onDoubleClick;
    std::function<void()> onSingleClick;
    std::unique_ptr<OneShotTimer> singleClickTimer;
    std::optional<QPointF> pressPosition;
    std::optional<std::chrono::milliseconds> pressTime;
    std::optional<Click> lastClick;
};

/// The clock that pointer items use unless a test gives them another.
Clock& systemPointerClock();
