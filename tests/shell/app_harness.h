#pragma once

#include "vantrel_core/platform/memory_credential_store.h"
#include "vantrel_core/platform/memory_preferences_store.h"
#include "vantrel_pantrix/app.h"
#include "vantrel_pantrix/main.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <functional>
#include <memory>

/// The real root view, loaded offscreen over a container with the start-up
/// overrides (memory stores) and any extra overrides of the test.
class AppHarness {
public:
    std::shared_ptr<MemoryPreferencesStore> preferences = std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();
    std::unique_ptr<QQuickView> view;
    VantrelPantrixApp* app = nullptr;

    explicit AppHarness(std::vector<Override> extra = {}, std::function<void(AppHarness&)> before = {})
    {
        if (before)
            before(*this);
        initialiseToolkit();
        view = std::make_unique<QQuickView>();
        auto overrides = startupOverrides(preferences, credentials);
        for (auto& o : extra)
            overrides.push_back(std::move(o));
        app = showRootView(view.get(), std::make_shared<ProviderContainer>(std::move(overrides)));
        view->resize(800, 640);
        view->show();
        (void)QTest::qWaitForWindowExposed(view.get());
    }

    ~AppHarness()
    {
        // Let started work finish first: an unfinished promise still queued when
        // the application object goes away blocks its teardown.
        settle(20);
        view->setSource({});
        view.reset();
    }

    ProviderContainer& container() { return app->container(); }

    /// Every item with the name (all items for an empty name), in the window's
    /// item tree: the root view and what the overlay shows.
    QList<QQuickItem*> items(const QString& name) const
    {
        QList<QQuickItem*> out;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (name.isEmpty() || item->objectName() == name)
                out.append(item);
            for (auto* child : item->childItems())
                walk(child);
        };
        walk(view->contentItem());
        return out;
    }

    /// The item with the key (objectName) on the visible page, or anywhere when none is visible.
    QQuickItem* find(const QString& key) const
    {
        const auto all = items(key);
        for (auto* item : all) {
            if (item->isVisible())
                return item;
        }
        return all.isEmpty() ? nullptr : all.first();
    }

    /// Runs the event loop until the condition holds (network answers arrive on their own time).
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }

    QString location() const { return app->pages()->location(); }

    /// The visible button or label showing the text.
    QQuickItem* findByText(const QString& text) const
    {
        const auto all = items(QString());
        for (auto* item : all) {
            if (item->isVisible() && item->property("text").toString() == text &&
                item->inherits("QQuickAbstractButton"))
                return item;
        }
        return nullptr;
    }

    /// Lets queued work (futures, deferred loads) run.
    static void settle(int rounds = 10)
    {
        for (int i = 0; i < rounds; ++i)
            QCoreApplication::processEvents();
    }

    void click(QQuickItem* item)
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        settle();
    }

    void key(Qt::Key key)
    {
        QTest::keyClick(view.get(), key);
        settle();
    }

    void typeInto(QQuickItem* field, const QString& text)
    {
        click(field);
        field->forceActiveFocus();
        for (QChar c : text)
            QTest::keyClick(view.get(), c.toLatin1());
        settle();
    }
};
