/*
 * Opens the real list screen over an offline engine that keeps its data in memory and reads a fake
 * clock, for tests to derive their fixtures from. startEngine() has to come first, since
 * showScreen() hands the engine to the screen. Items can be added before or after the screen is
 * shown; openScreen() also lets the layout settle.
 */
#pragma once

#include "interaction/quick_fixture.h"
#include "list_screen/guest_screen_services.h"

#include "vantrel_core/platform/memory_preferences_store.h"
#include "vantrel_pantrix/features/items/intelligence/suggestions.h"
#include "vantrel_pantrix/features/offline/cache_store.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"
#include "support/counting_random.h"
#include "support/fake_clock.h"

#include <QCoreApplication>
#include <QFile>

#include <chrono>

// Handling one event can post others, so several rounds are run. The number is fixed, so work
// waiting on a timer may still be pending afterwards.
inline void drainEvents(int rounds = 50)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The real list screen of a guest, offscreen in a 480 x 800 window, over a started engine.
class GuestListScreen : public QuickFixture {
protected:
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    CountingRandom random;
    std::shared_ptr<MemoryPreferencesStore> prefs = std::make_shared<MemoryPreferencesStore>();
    // Built from *prefs and *clock, so it has to stay declared below them: members are initialised
    // in that order.
    std::shared_ptr<SharedPrefsCacheStore> cache = std::make_shared<SharedPrefsCacheStore>(*prefs, *clock);
    std::shared_ptr<OfflineSync> sync;
    ListScreenState* screen = nullptr;
    const QString listId = OfflineSync::guestListId;

    void startEngine()
    {
        sync = std::make_shared<OfflineSync>(OfflineSync::guestUserId, nullptr, cache, std::chrono::seconds(20),
                                             *clock, random);
        sync->start();
        drainEvents();
    }
    void openScreen(const QList<Suggestion>& catalog)
    {
        // A failed ASSERT in showScreen() returns only from that method, so tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop there.
        showScreen(catalog);
        settle();
    }
    /// The screen over the app's own catalog, settled.
    void openWithTheAppsCatalog()
    {
        QFile asset(QString::fromLatin1(suggestionsAssetPath));
        ASSERT_TRUE(asset.open(QIODevice::ReadOnly));
        openScreen(parseSuggestions(QString::fromUtf8(asset.readAll())));
    }
    /// The screen with its services, before its layout has settled.
    void showScreen(const QList<Suggestion>& catalog)
    {
        load(R"(
            ListScreen { objectName: "page"; anchors.fill: parent; listId: "local"; listName: "Home" }
        )");
        window->resize(480, 800);
        screen = item("page")->property("screen").value<ListScreenState*>();
        ASSERT_TRUE(screen);
        screen->setServices(guestScreenServices(sync, clock, catalog));
    }
};
