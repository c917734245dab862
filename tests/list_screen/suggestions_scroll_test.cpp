// The suggestions panel over the app's own catalog: each new text shows its
// rows from the top, the guessed row first, even where the view has already
// laid out rows of the text before it.
#include "guest_list_screen.h"

#include "vantrel_pantrix/features/items/suggestions.h"

#include <QFile>
#include <QTest>

namespace {

class SuggestionsScroll : public GuestListScreen {
protected:
    void SetUp() override
    {
        QFile asset(QString::fromLatin1(suggestionsAssetPath));
        ASSERT_TRUE(asset.open(QIODevice::ReadOnly));
        startEngine();
        ASSERT_NO_FATAL_FAILURE(openScreen(parseSuggestions(QString::fromUtf8(asset.readAll()))));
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

} // namespace
