/*
 * Drives the logic behind the add field without a window. A table checks how asAddedName() turns
 * typed text into an item name, and a fixture checks AddFieldPanel, which gets its suggestions and
 * its guessed section from two callbacks. The tests give focus, report text and keys, then read
 * the rows, the indexes and the AddRequest that comes back. The panel keeps its state between
 * calls, so the order of the calls within a test matters.
 */
#include "vantrel_pantrix/features/items/screen/add_field.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* typed;
    const char* added;
};

class AsAddedName : public testing::TestWithParam<NameCase> {};

TEST_P(AsAddedName, CapitalisesLowerCaseNames)
{
    EXPECT_EQ(asAddedName(QString::fromUtf8(GetParam().typed)), QString::fromUtf8(GetParam().added));
}

// Small words stay lower case except at the start: "a box of eggs" gives "A Box of Eggs". A name
// typed with a capital anywhere, such as "iPhone case", is only trimmed. Blanks inside a name are
// kept.
INSTANTIATE_TEST_SUITE_P(Cases, AsAddedName,
                         testing::Values(NameCase{"olive oil", "Olive Oil"},
                                         NameCase{"  milk  ", "Milk"},
                                         NameCase{"salt and pepper", "Salt and Pepper"},
                                         NameCase{"the good bread", "The Good Bread"},
                                         NameCase{"a box of eggs", "A Box of Eggs"},
                                         NameCase{"iPhone case", "iPhone case"},
                                         NameCase{"BBQ sauce ", "BBQ sauce"},
                                         NameCase{"two  blanks", "Two  Blanks"},
                                         NameCase{"éclair", "Éclair"},
                                         NameCase{"", ""}));

// Catalog and history stand-ins: rows whose lower-cased name contains the text.
class PanelTest : public testing::Test {
protected:
    // The callback below reads this list at each call, so a test can change it after the panel is
    // built. Apples alone has a third value, which has to come back in the AddRequest.
    QList<Suggestion> all{Suggestion("Milk", "Dairy"), Suggestion("Milk Chocolate", "Sweets"),
                          Suggestion("Oat Milk", "Dairy"), Suggestion("Apples", "Fruit", QString("7"))};
    int suggestionCalls = 0;
    // Keeps to the limit it is given, so tests can see how many rows the panel asks for. Text of
    // blanks alone trims to nothing and matches every row.
    AddFieldPanel panel{[this](const QString& text, qsizetype limit) {
                            ++suggestionCalls;
                            QList<Suggestion> rows;
                            for (const Suggestion& s : all)
                                if (rows.size() < limit && s.lowerName().contains(text.trimmed().toLower()))
                                    rows.append(s);
                            return rows;
                        },
                        [](const QString& name) -> std::optional<QString> {
                            // Compares with case, so "blue cheese" gets a section only because the
                            // panel passes on the capitalised name.
                            if (name.contains("Cheese"))
                                return QString("Dairy");
                            return std::nullopt;
                        }};

    // Focus comes before the text, as when a user clicks the field and types. It is safe to repeat
    // within a test.
    void type(const QString& text)
    {
        panel.setHasFocus(true);
        panel.textChanged(text);
    }
};

TEST_F(PanelTest, GuessedRowOnlyWithoutExactMatch)
{
    // No suggestion contains this text, so the panel is open for the guessed row alone.
    type("blue cheese");
    ASSERT_TRUE(panel.guessedRow());
    EXPECT_EQ(panel.guessedRow()->name(), "Blue Cheese");
    EXPECT_EQ(panel.guessedRow()->sectionName(), "Dairy");
    EXPECT_TRUE(panel.isOpen());
    type("milk");
    EXPECT_FALSE(panel.guessedRow());
    EXPECT_EQ(panel.offeredRows().size(), 3);
    // The exact match is highlighted before any key or pointer has moved.
    EXPECT_EQ(panel.highlightedIndex(), 0);
    type("  ");
    EXPECT_FALSE(panel.guessedRow());
}

TEST_F(PanelTest, EnterAddsTypedTextWithGuessedSection)
{
    type("blue cheese");
    EXPECT_EQ(panel.submitFromField("blue cheese"),
              (AddRequest{"Blue Cheese", QString("Dairy"), std::nullopt}));
    EXPECT_TRUE(panel.isDismissed());
    EXPECT_FALSE(panel.isOpen());
    type("soap");
    // Without a guess the item is still added, just with no section. It also shows that the panel
    // works on after the Enter before it.
    EXPECT_EQ(panel.submitFromField("soap"), (AddRequest{"Soap", std::nullopt, std::nullopt}));
}

TEST_F(PanelTest, EnterOnAStemMatchAddsThatItemWithItsPlace)
{
    // "apple" is not equal to "Apples" but counts as the same item, so Enter takes the name,
    // section and third value from the suggestion and not from the typed text.
    type("apple");
    EXPECT_EQ(panel.submitFromField("apple"), (AddRequest{"Apples", QString("Fruit"), QString("7")}));
}

TEST_F(PanelTest, EnterBeyondTheShownRowsStillFindsTheExactItem)
{
    // Puts 150 matching rows ahead of the plain "Milk". The cut list stops short of it as long as
    // shownLimit is at most 150, so Enter has to look further than offeredRows().
    for (int i = 0; i < 150; ++i)
        all.prepend(Suggestion(QString("Milk %1").arg(i), "Dairy"));
    type("milk");
    EXPECT_EQ(panel.offeredRows().size(), AddFieldPanel::shownLimit);
    EXPECT_EQ(panel.submitFromField("milk").name, "Milk");
}

TEST_F(PanelTest, DownAndUpMoveTheKeyboardIndex)
{
    type("milk"); // exact match at row 0
    EXPECT_TRUE(panel.onKey(AddFieldKey::Down, false, "milk"));
    // Down starts from the exact match at row 0, so the first press gives 1 and not 0.
    EXPECT_EQ(panel.keyboardIndex(), 1);
    EXPECT_TRUE(panel.onKey(AddFieldKey::Down, false, "milk"));
    EXPECT_TRUE(panel.onKey(AddFieldKey::Down, false, "milk"));
    EXPECT_EQ(panel.keyboardIndex(), 2); // clamped to the last row
    // The row chosen by key wins over the exact match for the typed text.
    EXPECT_EQ(panel.submitFromField("milk").name, "Oat Milk");

    // New text drops the chosen row. "mil" has no exact match, so Down enters at row 0 and Up from
    // there returns to -1, the field.
    type("mil");
    EXPECT_TRUE(panel.onKey(AddFieldKey::Down, false, "mil"));
    EXPECT_EQ(panel.keyboardIndex(), 0);
    EXPECT_TRUE(panel.onKey(AddFieldKey::Up, false, "mil"));
    EXPECT_EQ(panel.keyboardIndex(), -1); // back to the field
}

TEST_F(PanelTest, DownFromExactMatchAtRowTwoSelectsRowThree)
{
    all = {Suggestion("Oat Milk"), Suggestion("Milk Chocolate"), Suggestion("Milk"), Suggestion("Milk Powder")};
    type("milk");
    // Before any key keyboardRow() already names the exact match, and Down counts on from it: 2 +
    // 1 = 3.
    ASSERT_EQ(panel.keyboardRow(), 2);
    panel.onKey(AddFieldKey::Down, false, "milk");
    EXPECT_EQ(panel.keyboardIndex(), 3);
}

TEST_F(PanelTest, HoverWinsTheHighlightAndKeysClearIt)
{
    type("mil");
    panel.setHoverIndex(2);
    EXPECT_EQ(panel.highlightedIndex(), 2);
    // The key starts from the field and not from the hovered row 2, so the highlight lands on 0.
    panel.onKey(AddFieldKey::Down, false, "mil");
    EXPECT_EQ(panel.hoverIndex(), -1);
    EXPECT_EQ(panel.highlightedIndex(), 0);
    panel.setHoverIndex(1);
    // Clearing a row that is no longer hovered does nothing. A late leave from row 2 must not undo
    // the hover that has since moved to row 1.
    panel.clearHover(2);
    EXPECT_EQ(panel.hoverIndex(), 1);
    panel.clearHover(1);
    EXPECT_EQ(panel.hoverIndex(), -1);
}

TEST_F(PanelTest, TabCompletesWithoutAdding)
{
    type("mil");
    EXPECT_TRUE(panel.onKey(AddFieldKey::Tab, false, "mil"));
    // With no row chosen Tab completes to the first one. The completion is handed out once, and
    // the next call gives nothing.
    EXPECT_EQ(panel.takeCompletion(), QString("Milk"));
    EXPECT_FALSE(panel.takeCompletion());
    EXPECT_FALSE(panel.onKey(AddFieldKey::Tab, true, "mil"));
    // Two Downs without an exact match go to rows 0 and 1, so Tab now completes to the second
    // suggestion.
    panel.onKey(AddFieldKey::Down, false, "mil");
    panel.onKey(AddFieldKey::Down, false, "mil");
    EXPECT_TRUE(panel.onKey(AddFieldKey::Tab, false, "mil"));
    EXPECT_EQ(panel.takeCompletion(), QString("Milk Chocolate"));
}

TEST_F(PanelTest, EscapeClosesOnceThenPassesOn)
{
    type("mil");
    // True means that the panel used the key. Once it is closed, Escape, Down and Tab return false
    // and are left for others to handle.
    EXPECT_TRUE(panel.onKey(AddFieldKey::Escape, false, "mil"));
    EXPECT_FALSE(panel.isOpen());
    EXPECT_FALSE(panel.onKey(AddFieldKey::Escape, false, "mil"));
    EXPECT_FALSE(panel.onKey(AddFieldKey::Down, false, "mil"));
    EXPECT_FALSE(panel.onKey(AddFieldKey::Tab, false, "mil"));
    EXPECT_FALSE(panel.onKey(AddFieldKey::Other, false, "mil"));
}

TEST_F(PanelTest, TapOnFocusedFieldTogglesThePanel)
{
    type("mil");
    // Each tap is a pointerDown() followed by toggle(). The first tap closes the panel but keeps
    // the focus, so the second can open it again.
    panel.pointerDown();
    panel.toggle();
    EXPECT_FALSE(panel.isOpen());
    EXPECT_TRUE(panel.focused());
    panel.pointerDown();
    panel.toggle();
    EXPECT_TRUE(panel.isOpen());
}

TEST_F(PanelTest, NothingOfferedAtTheLimit)
{
    // The limit is set before the focus, and the panel then does not count as focused even though
    // it was told so. No guessed row is offered either.
    panel.setAtLimit(true);
    panel.setHasFocus(true);
    panel.textChanged("blue cheese");
    EXPECT_FALSE(panel.focused());
    EXPECT_EQ(panel.optionCount(), 0);
    EXPECT_FALSE(panel.isOpen());
}

TEST_F(PanelTest, AddingClosesThePanelUntilTheTextChanges)
{
    type("mil");
    panel.addSuggestion(panel.offeredRows()[1], "mil");
    EXPECT_FALSE(panel.isOpen());
    // Any new text brings the panel back without new focus; "a" matches Milk Chocolate, Oat Milk
    // and Apples.
    panel.textChanged("a");
    EXPECT_TRUE(panel.isOpen());
}

} // namespace
