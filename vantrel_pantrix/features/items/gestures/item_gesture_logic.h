#pragma once

#include <QEasingCurve>
#include <QPointF>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class OneShotTimer;

/// Animates a value towards a target over a fixed time on the ease-out curve,
/// advancing once per frame on the clock's timers.
class SettleAnimation {
public:
    static constexpr std::chrono::milliseconds duration{180};
    static constexpr std::chrono::milliseconds frame{16};

    explicit SettleAnimation(Clock& clock);
    ~SettleAnimation();

    /// Starts from `from` towards `to`; `onValue` gets every frame's value, `then` runs on completion.
    void start(double from, double to, std::function<void(double)> onValue, std::function<void()> then);
    void stop();
    bool isRunning() const { return running; }
    double target() const { return to; }

private:
    void tick();

    Clock& clock;
    std::unique_ptr<OneShotTimer> timer;
    QEasingCurve curve;
    bool running = false;
    double from = 0;
    double to = 0;
    qint64 startMicros = 0;
    std::function<void(double)> onValue;
    std::function<void()> then;
};

/// The state machine of a row's or header's gesture handle: one pointer
/// gesture becomes a horizontal swipe that deletes once taken far enough, a drag
/// to another group or place, or (touch) a hold that opens the context menu.
/// Positions are global (window) coordinates.
class ItemGestureLogic {
public:
    static constexpr double armFraction = 0.4;
    static constexpr double minArmDistance = 100;
    static constexpr double deadZone = 4;
    static constexpr std::chrono::milliseconds holdDelay{500};

    struct Callbacks {
        std::function<void()> onSwiped;
        std::function<void(QPointF)> onDragStart;
        std::function<void(QPointF)> onDragMove;
        std::function<void(QPointF)> onDragEnd;
        std::function<void()> onDragCancel;
        std::function<void(QPointF)> onHold;
        std::function<void()> onArmHaptic;          ///< the swipe just armed
        std::function<void()> onChanged;            ///< offset or armed changed: redraw
        std::function<void(bool)> onListeningChanged; ///< listen to the keyboard or stop
    };

    explicit ItemGestureLogic(Clock& clock, Callbacks callbacks = {});
    ~ItemGestureLogic();

    Callbacks& callbacks() { return cb; }
    void setSwipeEnabled(bool enabled) { swipeEnabled = enabled; }
    void setDragEnabled(bool enabled) { dragEnabled = enabled; }
    /// The row's size at the last layout.
    void setSize(double width, double height);
    /// Maps a global position into the row's own coordinates.
    void setGlobalToLocal(std::function<QPointF(QPointF)> map) { globalToLocal = std::move(map); }

    /// A mouse-like pointer went down; false when the row ignores it (already removed).
    bool pointerDown(QPointF position);
    /// A touch went down: as pointerDown, and the hold timer starts.
    bool touchPointerDown(QPointF position);
    /// Start of a gesture (also the start of a horizontal-only drag when dragging is off).
    void begin(QPointF position);
    void update(QPointF position);
    void end();
    /// The pointer was cancelled by the toolkit.
    void cancel();
    /// A key went down while listening; true when it was consumed.
    bool keyDown(int key);

    double offset() const { return currentOffset; }
    bool armed() const { return isArmed; }
    bool dragging() const { return isDragging; }
    bool removed() const { return isRemoved; }
    bool held() const { return isHeld; }
    bool listening() const { return isListening; }
    double width() const { return rowWidth; }
    double armDistance() const;

private:
    void abort();
    void onHold();
    void startListening();
    void stopListening();
    void animateTo(double target, std::function<void()> then = {});
    void setOffset(double offset);
    bool insideRow(QPointF position) const;
    void changed();

    Callbacks cb;
    std::unique_ptr<OneShotTimer> holdTimer;
    SettleAnimation settle;
    std::function<QPointF(QPointF)> globalToLocal;
    bool swipeEnabled = true;
    bool dragEnabled = true;

    double currentOffset = 0;
    double rowWidth = 0;
    double rowHeight = 0;
    bool isArmed = false;
    bool isDragging = false;
    bool isRemoved = false;
    bool isAborted = false;
    bool isHeld = false;
    bool isListening = false;
    QPointF startPosition;
    QPointF swipeOrigin;
    double swipeBase = 0;
    QPointF lastPosition;
};
