#pragma once

#include "vantrel_core/double_click.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

/// Watches the raw presses and releases inside it (also those its children
/// take, without taking them away) and tells single clicks from double clicks.
/// `singleClicked` comes 300 ms after the release, and not at all when the
/// click turns into a double click; without `singleClickEnabled` it never comes.
class DoubleClickArea : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool singleClickEnabled READ singleClickEnabled WRITE setSingleClickEnabled NOTIFY
                   singleClickEnabledChanged)
public:
    explicit DoubleClickArea(QQuickItem* parent = nullptr);
    ~DoubleClickArea() override;

    /// Tests give a fake clock; event times are taken from it.
    void setClock(Clock& clock);

    bool singleClickEnabled() const { return singleEnabled; }
    void setSingleClickEnabled(bool enabled);

signals:
    void singleClicked();
    void doubleClicked();
    void singleClickEnabledChanged();

protected:
    bool childMouseEventFilter(QQuickItem* item, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void touchEvent(QTouchEvent* event) override;

private:
    void observe(QEvent* event);
    void buildTracker();

    Clock* clock;
    std::unique_ptr<DoubleClickTracker> tracker;
    bool singleEnabled = true;
};
