#pragma once

#include "support/app_window.h"

#include "vantrel_core/platform/memory_credential_store.h"
#include "vantrel_core/platform/memory_preferences_store.h"
#include "vantrel_pantrix/app.h"
#include "vantrel_pantrix/main.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <functional>
#include <memory>

/// The shell tests' face of the app window: started at once (800 x 640), with
/// a hook that runs before the start-up (to fill the stores).
class AppHarness : public AppWindow {
public:
    QQuickView* view = nullptr;

    explicit AppHarness(std::vector<Override> extra = {}, std::function<void(AppHarness&)> before = {})
    {
        if (before)
            before(*this);
        (void)start(std::move(extra), {800, 640});
        view = qobject_cast<QQuickView*>(ui.window.get());
    }

    /// The item with the key (objectName) on the visible page, or anywhere when none is visible.
    QQuickItem* find(const QString& key) const
    {
        if (QQuickItem* shown = ui.visibleItem(key))
            return shown;
        const auto all = ui.items(key);
        return all.isEmpty() ? nullptr : all.first();
    }
    QQuickItem* findByText(const QString& text) const { return ui.buttonWithText(text); }

    /// Runs the event loop until the condition holds (network answers arrive on their own time).
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }
    /// Lets queued work (futures, deferred loads) run.
    static void settle(int rounds = 10)
    {
        for (int i = 0; i < rounds; ++i)
            QCoreApplication::processEvents();
    }

    void click(QQuickItem* item) { ui.click(item); }
    void key(Qt::Key key) { ui.key(key); }
    void typeInto(QQuickItem* field, const QString& text)
    {
        ui.click(field);
        field->forceActiveFocus();
        ui.typeText(text);
    }
};
