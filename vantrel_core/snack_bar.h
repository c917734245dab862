#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>

class Clock;
class OneShotTimer;

/// The notice at the bottom of a screen: one text with an optional action,
/// shown for a fixed time. A newer notice replaces the one on show.
class SnackBarHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Snack bars are shown through their host")
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY changed)
    Q_PROPERTY(qreal coveredHeight READ coveredHeight WRITE setCoveredHeight NOTIFY coveredHeightChanged)
public:
    static constexpr std::chrono::milliseconds errorDuration{4000};
    static constexpr std::chrono::milliseconds undoDuration{10000};

    explicit SnackBarHost(std::shared_ptr<Clock> clock, QObject* parent = nullptr);
    ~SnackBarHost() override;

    bool visible() const { return shown; }
    QString text() const { return message; }
    QString actionLabel() const { return action; }
    /// How much of the window's bottom the notice covers, its margin included
    /// (0 while none shows). Its view reports it; floating buttons move up by it.
    qreal coveredHeight() const { return covered; }
    void setCoveredHeight(qreal height);

    /// Shows the text for the duration, replacing any notice on show.
    void show(QString text, std::chrono::milliseconds duration, QString actionLabel = {},
              std::function<void()> onAction = {});
    /// Runs the action of the notice on show and hides it.
    Q_INVOKABLE void triggerAction();
    Q_INVOKABLE void hide();

signals:
    void changed();
    void coveredHeightChanged();

private:
    std::shared_ptr<Clock> clock;
    std::unique_ptr<OneShotTimer> timer;
    bool shown = false;
    QString message;
    QString action;
    qreal covered = 0;
    std::function<void()> onAction;
};
