/*
 * Puts shared QML components into the harness's running view and drives them with typing, keys and
 * clicks. Each component is written as inline QML and created on the view's engine, so that the
 * app's module can be imported; its parts are then found by their keys. The name dialog reports
 * its outcome through a finished signal whose value is the name, or null after a cancel. Opening
 * and closing may take several turns of the event loop, so the tests wait for the dialog's
 * properties to change.
 */
#include "app_harness.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A name dialog as the lists screen configures it, opened over the root view.
QObject* openNameDialog(AppHarness& h, const QString& initialText = {})
{
    QQmlComponent component(h.view->engine());
    // Nothing is loaded from the URL; it gives the inline text a base for relative paths and a
    // name for error messages.
    component.setData(R"(import QtQuick
import Vantrel.Pantrix
NameDialog {
    title: "New list"; actionLabel: "Create"; fieldKey: "new-list-name"
    actionKey: "new-list-create"; hint: "Weekly shop"
})",
                      QUrl(QStringLiteral("qrc:/test/NameDialogTest.qml")));
    // Passed as initial properties, so parent and text are in place before the dialog completes
    // its creation.
    QObject* dialog = component.createWithInitialProperties(
        {{"parent", QVariant::fromValue(h.view->rootObject())}, {"initialText", initialText}});
    EXPECT_NE(dialog, nullptr) << component.errorString().toStdString();
    // Ties the dialog's life to the root object, so the tests need not delete it.
    dialog->setParent(h.view->rootObject());
    QMetaObject::invokeMethod(dialog, "open");
    // Gets the opening under way; the wait that follows lasts until the dialog counts as fully
    // open, so that keys and clicks reach it.
    AppHarness::settle();
    (void)AppHarness::waitFor([&] { return dialog->property("opened").toBool(); }, 2000);
    return dialog;
}

} // namespace

TEST(NameDialogView, OnlySpacesKeepTheButtonDisabledAndDoneDoesNothing)
{
    AppHarness h;
    QObject* dialog = openNameDialog(h);
    // Uses the string form of the signal, since one declared in QML has no C++ member to point to;
    // its argument arrives as a QVariant.
    QSignalSpy finished(dialog, SIGNAL(finished(QVariant)));
    QQuickItem* field = h.find("new-list-name");
    QQuickItem* create = h.find("new-list-create");
    ASSERT_TRUE(field && create);
    EXPECT_EQ(field->property("placeholderText").toString(), "Weekly shop");
    EXPECT_TRUE(field->hasActiveFocus()); // focused as the dialog opens
    h.typeInto(field, "   ");
    EXPECT_FALSE(create->isEnabled());
    // Return is a second way to submit, so it must hold back on a blank name just as the button
    // does.
    h.key(Qt::Key_Return);
    EXPECT_TRUE(dialog->property("visible").toBool());
    EXPECT_EQ(finished.size(), 0);
}

TEST(NameDialogView, ClosesWithTheTrimmedNameOrNothing)
{
    AppHarness h;
    QObject* dialog = openNameDialog(h);
    QSignalSpy finished(dialog, SIGNAL(finished(QVariant)));
    h.typeInto(h.find("new-list-name"), "  Weekly  shop ");
    QQuickItem* create = h.find("new-list-create");
    ASSERT_TRUE(create->isEnabled());
    h.click(create);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toString(), "Weekly  shop");
    // The first dialog must be gone before the next opens, because both contain a field with the
    // same key.
    ASSERT_TRUE(AppHarness::waitFor([&] { return !dialog->property("visible").toBool(); }));

    QObject* again = openNameDialog(h, "Old name");
    QSignalSpy cancelled(again, SIGNAL(finished(QVariant)));
    EXPECT_EQ(h.find("new-list-name")->property("text").toString(), "Old name");
    h.click(h.findByText("Cancel"));
    ASSERT_TRUE(AppHarness::waitFor([&] { return cancelled.size() == 1; }));
    // Null, and not an empty text, is what tells a cancel from a name.
    EXPECT_TRUE(cancelled[0][0].isNull());
}

TEST(NameDialogView, AcceptsAtMostOneHundredCharacters)
{
    AppHarness h;
    openNameDialog(h);
    QQuickItem* field = h.find("new-list-name");
    // One character more than the limit; the field must drop the last.
    h.typeInto(field, QString(101, u'x'));
    EXPECT_EQ(field->property("length").toInt(), 100);
}

TEST(AppTitleView, BrandWithSubtitleOrFullTitle)
{
    AppHarness h;
    QQmlComponent component(h.view->engine());
    component.setData(R"(import QtQuick
import Vantrel.Pantrix
Column { AppTitle { objectName: "short" } AppTitle { objectName: "full"; fullTitle: true; text: "Vantrel Pantrix" } })",
                      QUrl(QStringLiteral("qrc:/test/AppTitleTest.qml")));
    // create() leaves ownership to the caller, and the unique_ptr deletes both titles with the
    // column.
    std::unique_ptr<QObject> column(component.create());
    ASSERT_TRUE(column) << component.errorString().toStdString();
    auto* shortTitle = column->findChild<QQuickItem*>("short");
    auto* full = column->findChild<QQuickItem*>("full");
    // Searches below one title only, as both contain parts with the same keys.
    const auto label = [](QQuickItem* title, const char* key) { return title->findChild<QQuickItem*>(key); };
    EXPECT_EQ(label(shortTitle, "app-title-brand")->property("text").toString(), "Vantrel");
    EXPECT_FALSE(label(shortTitle, "app-title-subtitle")->isVisible());
    EXPECT_EQ(label(full, "app-title-brand")->property("text").toString(), "Vantrel Pantrix");
    auto* logo = label(shortTitle, "app-logo");
    EXPECT_EQ(logo->width(), 28);
    EXPECT_EQ(logo->property("status").toInt(), 1); // Image.Ready: the asset is in the bundle
}

TEST(KeyboardPrimerFieldView, TakesNoVisibleRoomAndTakesTheFocus)
{
    AppHarness h;
    QQmlComponent component(h.view->engine());
    component.setData("import QtQuick\nimport Vantrel.Pantrix\nKeyboardPrimerField {}",
                      QUrl(QStringLiteral("qrc:/test/PrimerTest.qml")));
    auto* primer = qobject_cast<QQuickItem*>(component.create());
    ASSERT_NE(primer, nullptr) << component.errorString().toStdString();
    // Active focus needs a window, which the item gets by joining the root's visual tree. This
    // does not hand over ownership, so the test deletes the item itself.
    primer->setParentItem(h.view->rootObject());
    EXPECT_EQ(primer->width(), 1);
    EXPECT_EQ(primer->height(), 1);
    // Transparent but not hidden: with visible set to false the item could not hold the keyboard
    // focus.
    EXPECT_EQ(primer->opacity(), 0);
    QMetaObject::invokeMethod(primer, "prime");
    EXPECT_TRUE(primer->hasActiveFocus());
    delete primer;
}
