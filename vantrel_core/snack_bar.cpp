/*
 * Keeps one notice at a time: show() replaces its content and starts the timer, and the timeout,
 * hide() or triggerAction() ends it. The text and label stay set after hiding; only the shown flag
 * and the callback are cleared.
 */
#include "vantrel_core/snack_bar.h"

#include "vantrel_core/platform/clock.h"

SnackBarHost::SnackBarHost(std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), clock(std::move(clock)), timer(this->clock->createTimer())
{
}

SnackBarHost::~SnackBarHost() = default;

void SnackBarHost::show(QString text, std::chrono::milliseconds duration, QString actionLabel,
                        std::function<void()> onAction)
{
    message = std::move(text);
    action = std::move(actionLabel);
    this->onAction = std::move(onAction);
    shown = true;
    timer->start(duration, [this] { hide(); });
    emit changed();
}

void SnackBarHost::triggerAction()
{
    // Taken out first because hide() clears the callback. It runs last, so a notice that the
    // action itself shows is not hidden by this call.
    auto run = std::exchange(onAction, {});
    hide();
    if (run)
        run();
}

void SnackBarHost::hide()
{
    timer->stop();
    if (!shown)
        return;
    shown = false;
    onAction = {};
    emit changed();
}

void SnackBarHost::setCoveredHeight(qreal height)
{
    if (height == covered)
        return;
    covered = height;
    emit coveredHeightChanged();
}
