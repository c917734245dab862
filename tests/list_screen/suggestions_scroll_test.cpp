// The suggestions panel over the app's own catalog: each new text shows its
// rows from the top, the guessed row first, even where the view has already
// laid out rows of the text before it.
#include "guest_list_screen.h"

#include "vantrel_pantrix/features/items/intelligence/suggestions.h"

#include <QDateTime>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>

namespace {

class SuggestionsScroll : public GuestListScreen {
protected:
    void SetUp() override
    {
        startEngine();
        ASSERT_NO_FATAL_FAILURE(openWithTheAppsCatalog());
    }
    void TearDown() override
    {
        window.reset();
        drainEvents();
    }
};

TEST_F(SuggestionsScroll, EveryTextShowsItsRowsFromTheTop)
{
    click("add-item-field");
    ASSERT_TRUE(item("add-item-field")->hasActiveFocus());
    QString typed;
    for (const char* step : {"a", "p", "p"}) {
        QTest::keyClick(window.get(), step[0]);
        settle();
        settle();
        typed += QLatin1String(step);
        ASSERT_TRUE(item("add-item-suggestions")->isVisible()) << typed.toStdString();
        QQuickItem* guess = item("add-item-guess");
        ASSERT_TRUE(guess && guess->isVisible()) << typed.toStdString();
        // The guessed row sits at the top of the panel, in view.
        EXPECT_EQ(sceneRect(guess).top(), sceneRect(item("add-item-suggestions")).top()) << typed.toStdString();
    }
}

// A keystroke offers other names: the panel shows them in the rows it already
// has instead of dropping those and making new ones (a list of 1,000 history
// names made and dropped some 350 objects per keystroke).
TEST_F(SuggestionsScroll, AKeystrokeShowsTheNewNamesInTheRowsAlreadyMade)
{
    auto* list = find<QQuickItem>("add-item-suggestions-list");
    ASSERT_TRUE(list);
    const auto optionRows = [&] {
        QList<QPointer<QQuickItem>> rows;
        for (QQuickItem* row : list->property("contentItem").value<QQuickItem*>()->childItems())
            if (row->objectName().startsWith(QLatin1String("add-item-option-")) && row->isVisible())
                rows << row;
        return rows;
    };
    const auto names = [](const QList<QPointer<QQuickItem>>& rows) {
        QStringList out;
        for (const auto& row : rows)
            out << (row ? row->property("name").toString() : QString());
        return out;
    };
    click("add-item-field");
    QTest::keyClick(window.get(), 'a');
    settle();
    const QList<QPointer<QQuickItem>> before = optionRows();
    ASSERT_GE(before.size(), 3);
    const QStringList namesBefore = names(before);
    QTest::keyClick(window.get(), 'p');
    settle();
    const QList<QPointer<QQuickItem>> after = optionRows();
    ASSERT_FALSE(after.isEmpty());
    ASSERT_NE(names(after), namesBefore) << "the new text offers other names";
    for (const auto& row : before)
        EXPECT_TRUE(row) << "a row of the text before was dropped";
    // New rows only for rows beyond those the panel had.
    qsizetype made = 0;
    for (const auto& row : after)
        made += before.contains(row) ? 0 : 1;
    EXPECT_EQ(made, std::max<qsizetype>(0, after.size() - before.size()));
}

TEST_F(SuggestionsScroll, TheMouseWheelScrollsThePanelWhileAKeyboardRowIsSelected)
{
    click("add-item-field");
    for (const char c : {'a', 'p', 'p'})
        QTest::keyClick(window.get(), c);
    settle();
    // Down selects the first row: the keyboard row, kept in view while typing.
    QTest::keyClick(window.get(), Qt::Key_Down);
    settle();
    ASSERT_EQ(screen->addField()->state().keyboardIndex(), 0);
    QQuickItem* panel = item("add-item-suggestions");
    auto* list = find<QQuickItem>("add-item-suggestions-list");
    ASSERT_TRUE(panel && list);
    ASSERT_GT(list->property("contentHeight").toReal(), panel->height()) << "the panel has more rows than it shows";

    // The wheel turns over the panel; the rows slide under the resting pointer.
    const QPoint over = at(panel, {panel->width() / 2, panel->height() / 2});
    QTest::mouseMove(window.get(), over);
    settle();
    const qreal top = list->property("contentY").toReal();
    for (int turn = 0; turn < 4; ++turn) {
        QWheelEvent wheel(QPointF(over), window->mapToGlobal(QPointF(over)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        wheel.setTimestamp(ulong(QDateTime::currentMSecsSinceEpoch()));
        QCoreApplication::sendEvent(window.get(), &wheel);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->property("moving").toBool(); }, 5000));
    }
    settle();
    const qreal scrolled = list->property("contentY").toReal();
    EXPECT_GT(scrolled - top, 200) << "the panel stays where the wheel took it";

    // The pointer moving on to other rows leaves the panel where it is.
    QTest::mouseMove(window.get(), over + QPoint(0, 60));
    settle();
    QTest::mouseMove(window.get(), over - QPoint(0, 60));
    settle();
    EXPECT_EQ(list->property("contentY").toReal(), scrolled);
    EXPECT_EQ(screen->addField()->state().keyboardIndex(), 0);

    // Once the pointer has left the panel, Down brings the keyboard row into view again.
    QTest::mouseMove(window.get(), at(item("add-item-field"), {10, 10}));
    settle();
    QTest::keyClick(window.get(), Qt::Key_Down);
    settle();
    settle();
    QQuickItem* selected = find<QQuickItem>("add-item-option-1");
    ASSERT_TRUE(selected);
    EXPECT_TRUE(sceneRect(panel).contains(sceneRect(selected)));
}

} // namespace
