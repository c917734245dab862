#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class Clock;
class OneShotTimer;

/// One entry of a context menu: its text, the value handed back when it is
/// chosen, an optional object name for automation, and whether it can be chosen.
struct ContextMenuEntry {
    QString text;
    QVariant value;
    QString key;
    bool enabled = true;
};

/// Shows a pop-up menu anchored at a window position and calls `onSelected`
/// with the chosen entry's value once the menu closes with a choice; nothing
/// when it is dismissed. Returns the menu object (owned by the window's scene).
QObject* showContextMenu(QQuickItem* context, QPointF scenePosition, const QList<ContextMenuEntry>& entries,
                         std::function<void(const QVariant&)> onSelected);

/// Opens a context menu at the pointer on the release of a secondary click and
/// on a long press that no child takes. `entries` is read when the menu opens
/// (`aboutToOpen` comes first, so that it can be refreshed); each entry is a
/// map with "text", "value" and optionally "key" and "enabled" (true when absent).
class ContextMenuRegion : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList entries MEMBER entryList NOTIFY entriesChanged)
    Q_PROPERTY(QObject* menu READ menu NOTIFY menuChanged)
public:
    static constexpr int longPressMs = 500;
    static constexpr double longPressSlop = 18;

    explicit ContextMenuRegion(QQuickItem* parent = nullptr);
    ~ContextMenuRegion() override;

    void setClock(Clock& clock);
    QObject* menu() const { return openMenu; }

    /// Opens the menu at a window position (also used by a row's touch hold).
    Q_INVOKABLE void openAt(QPointF scenePosition);

signals:
    void entriesChanged();
    void menuChanged();
    void aboutToOpen();
    void selected(const QVariant& value);

protected:
    bool childMouseEventFilter(QQuickItem* item, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void touchEvent(QTouchEvent* event) override;

private:
    void pressed(QPointF scenePosition);
    void moved(QPointF scenePosition);
    void cancelLongPress();

    QVariantList entryList;
    QPointer<QObject> openMenu;
    std::unique_ptr<OneShotTimer> longPress;
    QPointF pressPosition;
};
