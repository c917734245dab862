// Screenshots of the list screen, for looking at by eye: run with
// PANTRIX_SCREENSHOT_DIR set (the test does nothing without it).
#include "list_screen/guest_screen_services.h"
#include "vantrel_core/app_theme_colors.h"
#include "vantrel_core/platform/memory_preferences_store.h"
#include "vantrel_core/platform/random_source.h"
#include "vantrel_pantrix/features/items/screen/list_screen.h"
#include "vantrel_pantrix/features/offline/cache_store.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"
#include "support/fake_clock.h"
#include "support/counting_random.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Works through queued events without sleeping, so whatever needs real time, such as an animation,
// is left to settle().
void drain()
{
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Searches depth first through the visual children, where items made by views and open popups are
// found, and returns the first match or null. Hidden items match too.
QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

// Any visible item showing `text` (menu entries without a key).
QQuickItem* findText(QQuickItem* root, const QString& text)
{
    if (!root)
        return nullptr;
    // Hidden or zero-width items are passed over, so an entry of a closed menu isn't taken. An
    // item without a `text` property reads as empty. Parents are tested before children, so a menu
    // entry is found before the label inside it.
    if (root->isVisible() && root->property("text").toString() == text && root->width() > 0)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findText(child, text))
            return found;
    return nullptr;
}

void settle(QQuickWindow* window)
{
    drain();
    // Popups open with a short transition; animations advance with the frames drawn.
    for (int frame = 0; frame < 30; ++frame) {
        // Each grab draws a frame and each wait gives timers 16 ms, so the thirty rounds allow at
        // least 480 ms for a transition to end.
        window->grabWindow();
        QTest::qWait(16);
    }
    drain();
}

void click(QQuickWindow* window, QQuickItem* target, Qt::MouseButton button = Qt::LeftButton)
{
    // A name that findItem() or findText() did not find arrives here as null and fails the test.
    // The assertion ends this helper only; the caller carries on.
    ASSERT_TRUE(target);
    // The middle of the item in window coordinates: a 200 by 40 item at (10, 100) is clicked at
    // (110, 120).
    const QPointF centre = target->mapToScene({target->width() / 2, target->height() / 2});
    QTest::mouseClick(window, button, {}, centre.toPoint());
    settle(window);
}

void scrollToEnd(QQuickWindow* window)
{
    QQuickItem* body = findItem(window->contentItem(), "list-body");
    ASSERT_TRUE(body);
    // Scrolling takes the bar away and the list grows into its room: go to the
    // end again until the end stays put.
    for (int step = 0; step < 10; ++step) {
        // With 1500 of content in a body 650 high the end is 850; once the body has grown to 710
        // it is 790, and the next round goes there.
        const qreal end = body->property("contentHeight").toReal() - body->height();
        // The first round always scrolls. qFuzzyCompare works relative to the size of its values
        // and is of no use near 0, hence the 1 added to both sides.
        if (step > 0 && qFuzzyCompare(body->property("contentY").toReal() + 1, end + 1))
            break;
        body->setProperty("contentY", end);
        settle(window);
    }
}

// What is shown besides the list as it opens.
enum class Extra { None, Bottom, Suggestions, EditDialog, MoveDialog, DeleteStoreDialog, NewStoreDialog };

// The suffix is all that tells apart the files of one theme and width, so two values with the same
// suffix would overwrite each other's picture.
const char* suffixOf(Extra extra)
{
    switch (extra) {
    case Extra::None: return "";
    case Extra::Bottom: return "-bottom";
    case Extra::Suggestions: return "-suggestions";
    case Extra::EditDialog: return "-edit";
    case Extra::MoveDialog: return "-move";
    case Extra::DeleteStoreDialog: return "-delete-store";
    case Extra::NewStoreDialog: return "-new-store";
    }
    // Not reached for the values listed. The switch has no default, so compilers can warn when a
    // new value lacks its case.
    return "";
}

// Writes 28 pictures: two themes, two widths and seven states of the screen. Nothing compares
// them; the test fails only when a screen can't be loaded, an item to click is missing or a file
// can't be saved.
TEST(ListScreenScreenshots, LightAndDarkAtTwoWidths)
{
    const QString dir = qEnvironmentVariable("PANTRIX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "PANTRIX_SCREENSHOT_DIR not set";
    // Nothing in this test moves this clock, so the checked items stay within their 24 hours
    // however long the pictures take.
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
    QString aldi, boots;
    // Whatever isn't Aldi is taken for Boots, so a third store would need another way to tell them
    // apart.
    for (const Store& s : sync->storesFor(list))
        (s.name == "Aldi" ? aldi : boots) = s.id;
    // Aldi's items all have a section and those of Boots none, so the pictures show both kinds of
    // row.
    sync->addItem(list, "Semi-Skimmed Milk", QString("Dairy"), aldi);
    sync->addItem(list, "Mature Cheddar", QString("Dairy"), aldi);
    sync->addItem(list, "Greek Yoghurt", QString("Dairy"), aldi);
    sync->addItem(list, "Sourdough Loaf", QString("Bakery"), aldi);
    sync->addItem(list, "Croissants", QString("Bakery"), aldi);
    sync->addItem(list, "Bananas", QString("Fruit & Veg"), aldi);
    sync->addItem(list, "Toothpaste", std::nullopt, boots);
    sync->addItem(list, "Plasters", std::nullopt, boots);
    sync->addItem(list, "Apples", QString("Fruit & Veg"), aldi);
    sync->addItem(list, "Oat Milk", QString("Dairy"), aldi);
    sync->addItem(list, "Sparkling Water", std::nullopt, boots);
    sync->addItem(list, "Wholemeal Bread With A Rather Long Name", QString("Bakery"), aldi);
    QString milk;
    for (const ListItem& i : sync->itemsFor(list)) {
        if (i.name == "Semi-Skimmed Milk") {
            sync->setNotes(list, i, QString("2 litres, organic"));
            milk = i.id;
        }
        // Checks off four of the twelve items, three from Aldi and one from Boots, which leaves
        // six and two in the stores.
        if (i.name == "Apples" || i.name == "Oat Milk" || i.name == "Sparkling Water"
            || i.name.startsWith("Wholemeal"))
            sync->setChecked(list, i, true);
    }
    drain();

    for (const bool dark : {false, true}) {
        for (const int width : {1280, 480}) {
            // All the pictures share one engine and its data. The steps below open dialogs but
            // confirm nothing, because an edit would show in every later picture.
            for (const Extra extra : {Extra::None, Extra::Bottom, Extra::Suggestions, Extra::EditDialog,
                                      Extra::MoveDialog, Extra::DeleteStoreDialog, Extra::NewStoreDialog}) {
                // Locals are destroyed in reverse order, so the colours outlive the component and
                // the window bound to them, and the QML engine goes last.
                QQmlEngine engine;
                engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
                engine.addImportPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../qml"));
                // The app's theme: its colours on the screen and on the Material controls
                // (the window carries them too, for dialogs and menus in its overlay).
                AppThemeColors colors;
                // The blend colours the screen, while Material.theme below sets the controls; both
                // follow `dark` and must agree.
                colors.setBlend(dark ? 1 : 0);
                // Has to be set before the component is created, as its bindings look up
                // `shotColors` then.
                engine.rootContext()->setContextProperty(QStringLiteral("shotColors"), &colors);
                QQmlComponent component(&engine);
                // The list id is written out in this text, so it has to stay equal to the guest
                // list filled above. The URL only gives the text a base and a name for error
                // messages.
                component.setData(
                    QByteArray("import QtQuick\nimport QtQuick.Controls.Material\nimport Vantrel.Pantrix\n"
                               "ApplicationWindow { width: ")
                        + QByteArray::number(width)
                        + " ; height: 800; visible: true\n"
                          "Material.theme: " + (dark ? "Material.Dark" : "Material.Light")
                        + "\nMaterial.primary: shotColors.primary; Material.accent: shotColors.primary\n"
                          "Material.background: shotColors.surface; Material.foreground: shotColors.onSurface\n"
                          // Texts as written, as the app's root view shows them.
                          "font.capitalization: Font.MixedCase\n"
                          "ListScreen { objectName: \"page\"; anchors.fill: parent; listId: \"local\"; "
                          "listName: \"Weekly Shop\"; colors: shotColors } }",
                    QUrl(QStringLiteral("qrc:/test/Shot.qml")));
                ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
                // create() hands the object to the caller, so the pointer owns the window. The
                // cast gives null if the root is something else.
                std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
                ASSERT_TRUE(window);
                ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
                // The suggestions picture types into a field, and a field has active focus only in
                // an active window.
                window->requestActivate();
                auto* page = window->findChild<QQuickItem*>("page");
                ASSERT_TRUE(page);
                auto* screen = page->property("screen").value<ListScreenState*>();
                // A header line, then name and section split by a tab. All three names start with
                // "Mi", so the two letters typed below fit each of them.
                const QList<Suggestion> catalog =
                    parseSuggestions("name\tsection\nMilk\tDairy\nMilk Chocolate\tSweets\nMint Sauce\tCondiments\n");
                screen->setServices(guestScreenServices(sync, clock, catalog));
                settle(window.get());

                QQuickItem* root = window->contentItem();
                switch (extra) {
                case Extra::None: break;
                case Extra::Bottom:
                    scrollToEnd(window.get());
                    break;
                case Extra::Suggestions:
                    // The click puts the focus in the field, so that the keys that follow reach
                    // it.
                    click(window.get(), findItem(root, "add-item-field"));
                    QTest::keyClick(window.get(), 'm');
                    QTest::keyClick(window.get(), 'i');
                    settle(window.get());
                    break;
                case Extra::EditDialog:
                    // The right click opens the item's menu and settles before the next line looks
                    // for the entry in it.
                    click(window.get(), findItem(root, "item-" + milk), Qt::RightButton);
                    click(window.get(), findItem(root, "item-edit-" + milk));
                    break;
                case Extra::MoveDialog:
                    click(window.get(), findItem(root, "item-" + milk), Qt::RightButton);
                    click(window.get(), findItem(root, "item-move-" + milk));
                    break;
                case Extra::DeleteStoreDialog:
                    click(window.get(), findItem(root, "store-menu-" + aldi), Qt::RightButton);
                    // This entry has no key, so it is found by its label, which must match
                    // exactly.
                    click(window.get(), findText(root, "Delete store"));
                    break;
                case Extra::NewStoreDialog:
                    // The button is brought into view first, since a click outside the window
                    // would not reach it.
                    scrollToEnd(window.get());
                    click(window.get(), findItem(root, "new-store-button"));
                    break;
                }
                // Gives, for example, list-screen-dark-480-move.png in the chosen folder.
                const QString name = QStringLiteral("%1/list-screen-%2-%3%4.png")
                                         .arg(dir, dark ? "dark" : "light")
                                         .arg(width)
                                         .arg(QLatin1String(suffixOf(extra)));
                // Saving does not create the folder, so a missing one fails here. EXPECT lets the
                // remaining pictures go on.
                EXPECT_TRUE(window->grabWindow().save(name));
                // The window goes before the component and engine that made it, and the drain
                // delivers what closing it posted before the next one opens.
                window.reset();
                drain();
            }
        }
    }
    drain();
}

} // namespace
