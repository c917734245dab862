#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

/// Tells when a mouse button or a touch goes down anywhere in the window
/// outside the item it is placed in (its parent), such as a click on another
/// control or on the background while a field is being edited. It only
/// watches: the press goes on to whatever lies under it.
class PressOutside : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit PressOutside(QQuickItem* parent = nullptr);
    ~PressOutside() override;

signals:
    void pressedOutside();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QQuickWindow* window);

    QPointer<QQuickWindow> watchedWindow;
};
