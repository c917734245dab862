#pragma once

#include <QColor>
#include <QQuickItem>
#include <QQuickPaintedItem>

/// The strip that a swiped row uncovers: the error colour (40 % while not
/// armed), with a bin icon 16 pixels from the uncovered edge.
class SwipeBackground : public QQuickPaintedItem {
    Q_OBJECT
public:
    explicit SwipeBackground(QQuickItem* parent);

    void setState(qreal offset, bool armed, QColor error, QColor onError);
    void paint(QPainter* painter) override;

private:
    qreal offset = 0;
    bool armed = false;
    QColor error;
    QColor onError;
    QQuickItem* icon = nullptr;
};
