#pragma once

#include <QObject>

/// Whether the application is in the foreground, and when that changes.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isForeground() const = 0;

signals:
    void foregroundChanged(bool foreground);
};

/// Follows the application state of the running QGuiApplication.
class QtAppLifecycle final : public AppLifecycle {
    Q_OBJECT
public:
    explicit QtAppLifecycle(QObject* parent = nullptr);
    bool isForeground() const override;

private:
    bool m_foreground = true;
};

/// A lifecycle set by hand (tests, tools without a window).
class ManualAppLifecycle final : public AppLifecycle {
    Q_OBJECT
public:
    using AppLifecycle::AppLifecycle;
    bool isForeground() const override { return m_foreground; }
    void setForeground(bool foreground)
    {
        if (m_foreground == foreground)
            return;
        m_foreground = foreground;
        emit foregroundChanged(foreground);
    }

private:
    bool m_foreground = true;
};
