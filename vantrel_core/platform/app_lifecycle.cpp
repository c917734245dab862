#include "app_lifecycle.h"

#include <QGuiApplication>

QtAppLifecycle::QtAppLifecycle(QObject* parent) : AppLifecycle(parent)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // A desktop window that is merely unfocused is still in the foreground;
    // only hidden or suspended counts as background.
    const auto isFront = [](Qt::ApplicationState s) {
        return s == Qt::ApplicationActive || s == Qt::ApplicationInactive;
    };
    m_foreground = isFront(app->applicationState());
    connect(app, &QGuiApplication::applicationStateChanged, this, [this, isFront](Qt::ApplicationState s) {
        const bool front = isFront(s);
        if (front == m_foreground)
            return;
        m_foreground = front;
        emit foregroundChanged(front);
    });
}

bool QtAppLifecycle::isForeground() const { return m_foreground; }
