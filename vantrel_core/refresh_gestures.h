#pragma once

#include <QObject>
#include <QPointF>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

/// Pulling a list on past its top with the wheel or the trackpad, measured in
/// points: a desktop's pull-to-refresh. Each wheel event that scrolls towards
/// the top while the list is already there adds to the pull; far enough, the
/// pull asks for one refresh. The next pull starts once this one is let go: a
/// scroll back down, or a new trackpad gesture.
class WheelPull {
public:
    /// How far to pull for a refresh.
    static constexpr double threshold = 96;
    /// How far one notch of a mouse wheel (120 eighths of a degree) pulls.
    static constexpr double pointsPerNotch = 48;

    /// One wheel event. `pixelDelta` is the trackpad's (empty from a mouse
    /// wheel), `angleDelta` the wheel's; positive y scrolls towards the top.
    /// `atTop`: the list showed its top before the event; `busy`: a refresh
    /// runs. True when this event completes a pull.
    bool wheel(QPointF pixelDelta, QPointF angleDelta, Qt::ScrollPhase phase, bool atTop, bool busy);

    /// How far the current pull has got.
    double pulled() const { return m_pulled; }

private:
    double m_pulled = 0;
    bool m_spent = false;
};

/// The key sequences that refresh, as the views' shortcuts take them: the
/// platform's refresh key (F5 on most desktops) and Ctrl+R (Cmd+R on macOS),
/// each once.
QStringList refreshKeySequences();

/// The view's side of the refresh gestures: a wheel pull over a list and the
/// refresh keys.
class RefreshGestures : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList keys READ keys CONSTANT)
public:
    explicit RefreshGestures(QObject* parent = nullptr);

    QStringList keys() const { return m_keys; }
    /// See `WheelPull::wheel`; `phase` is a Qt::ScrollPhase.
    Q_INVOKABLE bool wheel(QPointF pixelDelta, QPointF angleDelta, int phase, bool atTop, bool busy);

private:
    WheelPull m_pull;
    QStringList m_keys;
};
