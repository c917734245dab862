// Screenshots of the paste confirmation, for looking at by eye: run with
// PANTRIX_SCREENSHOT_DIR set (the test does nothing without it).
#include "list_screen/guest_screen_services.h"
#include "vantrel_core/app_theme_colors.h"
#include "vantrel_core/platform/memory_preferences_store.h"
#include "vantrel_pantrix/features/items/screen/list_screen.h"
#include "vantrel_pantrix/features/offline/cache_store.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"
#include "support/counting_random.h"
#include "support/fake_clock.h"
#include "support/quick_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>

#include <gtest/gtest.h>

namespace {

// Fifty rounds, because handling one event can post another: a single pass could leave work queued
// by the sync or the cache undone.
void drain()
{
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

TEST(PasteScreenshots, LightAndDarkAtTwoWidths)
{
    const QString dir = qEnvironmentVariable("PANTRIX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "PANTRIX_SCREENSHOT_DIR not set";
    // The clock, the random source and the preferences are declared before the cache and the sync
    // that are built on them, so they are destroyed after them.
    auto clock = std::make_shared<FakeClock>();
    CountingRandom random;
    auto prefs = std::make_shared<MemoryPreferencesStore>();
    auto cache = std::make_shared<SharedPrefsCacheStore>(*prefs, *clock);
    auto sync = std::make_shared<OfflineSync>(OfflineSync::guestUserId, nullptr, cache, std::chrono::seconds(20),
                                              *clock, random);
    sync->start();
    drain();
    const QString list = OfflineSync::guestListId;
    sync->createStore(list, "Aldi");
    sync->createStore(list, "Boots Pharmacy");
    // Taken by position: this relies on Aldi, created first, also being listed first.
    const QString aldi = sync->storesFor(list)[0].id;
    // Matches the first bulleted line of the pasted text apart from case, so the dialog has a line
    // that is on the list already.
    sync->addItem(list, "Semi-Skimmed Milk", QString("Dairy"), aldi);
    sync->addItem(list, "Sourdough Loaf", QString("Bakery"), aldi);
    drain();
    // A mix for the eye: a plain title line, bullets, numbers, check boxes, quantities before and
    // after the name, a name too long for the row and "free range eggs" twice. The bullet is
    // written as UTF-8 bytes, hence fromUtf8().
    const QString pasted = QString::fromUtf8("Weekend\n- semi-skimmed milk\n* free range eggs\n1. 2 x greek yoghurt\n"
                                             "2. bananas (6)\n[ ] toothpaste\n[x] plasters\n\xE2\x80\xA2 croissants\n"
                                             "- wholemeal bread with a rather long name that does not fit\n"
                                             "- free range eggs\n- apples\n- oat milk (2 l)\n");

    // Gives four pictures. Engine, colours and window are new in each pass, but the sync and its
    // items are shared, so the paste is never confirmed: adding the lines would change the list
    // for the next picture.
    for (const bool dark : {false, true}) {
        for (const int width : {1280, 480}) {
            QQmlEngine engine;
            engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
            engine.addImportPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../qml"));
            // Declared before the component and the window so that it outlives the bindings that
            // read it.
            AppThemeColors colors;
            colors.setBlend(dark ? 1 : 0);
            engine.rootContext()->setContextProperty(QStringLiteral("shotColors"), &colors);
            QQmlComponent component(&engine);
            // The window's width and theme are spliced into the QML source. The screen gets its
            // list id as a literal, which has to name the list filled above for those items to
            // show.
            component.setData(
                QByteArray("import QtQuick\nimport QtQuick.Controls.Material\nimport Vantrel.Pantrix\n"
                           "ApplicationWindow { width: ")
                    + QByteArray::number(width)
                    + " ; height: 800; visible: true\n"
                      "Material.theme: " + (dark ? "Material.Dark" : "Material.Light")
                    + "\nMaterial.primary: shotColors.primary; Material.accent: shotColors.primary\n"
                      "Material.background: shotColors.surface; Material.foreground: shotColors.onSurface\n"
                      "font.capitalization: Font.MixedCase\n"
                      "ListScreen { objectName: \"page\"; anchors.fill: parent; listId: \"local\"; "
                      "listName: \"Weekly Shop\"; colors: shotColors } }",
                QUrl(QStringLiteral("qrc:/test/Shot.qml")));
            ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
            QuickWindow ui;
            // The cast gives null if the root is not a window. The unique_ptr hands the window's
            // ownership to ui, which is destroyed before the engine.
            ASSERT_TRUE(ui.adopt(std::unique_ptr<QQuickWindow>(qobject_cast<QQuickWindow*>(component.create())),
                                 {width, 800}));
            auto* page = ui.item("page");
            ASSERT_TRUE(page);
            auto* screen = page->property("screen").value<ListScreenState*>();
            screen->setServices(guestScreenServices(
                sync, clock,
                parseSuggestions("name\tsection\nMilk\tDairy\nFree Range Eggs\tDairy\nGreek Yoghurt\tDairy\n"
                                 "Bananas\tFruit & Veg\nApples\tFruit & Veg\nCroissants\tBakery\n"
                                 "Toothpaste\tToiletries\n")));
            ui.settle();
            // The clipboard is filled before the field gets the keyboard. Ctrl+V with several
            // lines then opens the dialog, and Down moves its current line from the first row to
            // the second.
            QGuiApplication::clipboard()->setText(pasted);
            ui.click(QStringLiteral("add-item-field"));
            ui.key(Qt::Key_V, Qt::ControlModifier);
            ui.key(Qt::Key_Down);
            ASSERT_TRUE(ui.shows(QStringLiteral("paste-dialog")));
            // The folder and the theme fill %1 and %2 together, then the width takes %3, as in
            // paste-dark-480.png.
            EXPECT_TRUE(ui.saveImage(QStringLiteral("%1/paste-%2-%3.png").arg(dir, dark ? "dark" : "light").arg(width)));
            // Closing and draining here lets the window's remaining events run while its engine
            // and colours still exist.
            ui.close();
            drain();
        }
    }
    // Lets go of the sync early, so that events left behind by it run while the cache, clock and
    // random source are still there.
    sync.reset();
    drain();
}

} // namespace
