/*
 * Feeds pasted text to parsePastedLines() and holdsSeveralLines() and checks what comes back, with
 * no window or list involved. A table of single lines covers markup, quantities and ticked boxes,
 * including text that only looks like markup and has to stay. Two further tests cover whole texts:
 * which lines are dropped, which line endings count, and when a text holds more than one line.
 */
#include "vantrel_pantrix/features/items/paste/pasted_lines.h"

#include <gtest/gtest.h>

#include <ostream>

// Stands outside the unnamed namespace because googletest finds it through the namespace of
// QString, which is the global one.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

struct LineCase {
    const char* pasted;
    const char* name;
    const char* quantity; // null for none
    bool done;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << '"' << c.pasted << '"'; }

class PastedLine_ : public ::testing::TestWithParam<LineCase> {};

TEST_P(PastedLine_, MarkupComesOffAndQuantitiesGoToTheNotes)
{
    const LineCase& c = GetParam();
    // The second line is there to show that the case line is parsed by itself: a size of 2 means
    // it was neither dropped nor split.
    const QList<PastedLine> lines = parsePastedLines(QString::fromUtf8(c.pasted) + QStringLiteral("\nsecond"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].name, QString::fromUtf8(c.name));
    // No quantity has to be nullopt, which is not the same as an empty string.
    EXPECT_EQ(lines[0].quantity, c.quantity ? std::optional(QString::fromUtf8(c.quantity)) : std::nullopt);
    EXPECT_EQ(lines[0].done, c.done);
    // The text keeps its markup and loses only the outer blanks: "- milk" stays "- milk" while the
    // name becomes "milk".
    EXPECT_EQ(lines[0].text, QString::fromUtf8(c.pasted).trimmed());
}

// Number, box and quantity come off in turn, so "3. [ ] 2 x milk" gives "milk" and "2 x". "2x",
// "2X" and the multiplication sign all become "2 x", and a quantity on both sides is joined, as in
// "2 x 1 l". In the last group "1.5 l water" has no blank after the dot, the x of "xmas" is part
// of a word, and "(2 l)" would leave no name.
INSTANTIATE_TEST_SUITE_P(
    Lines, PastedLine_,
    ::testing::Values(
        LineCase{"milk", "milk", nullptr, false},
        LineCase{"  milk\t", "milk", nullptr, false},
        LineCase{"- milk", "milk", nullptr, false},
        LineCase{"* milk", "milk", nullptr, false},
        LineCase{"+ milk", "milk", nullptr, false},
        LineCase{"\xE2\x80\xA2 milk", "milk", nullptr, false},
        LineCase{"\xE2\x80\xA2milk", "milk", nullptr, false},
        LineCase{"1. milk", "milk", nullptr, false},
        LineCase{"12) milk", "milk", nullptr, false},
        LineCase{"[ ] milk", "milk", nullptr, false},
        LineCase{"[] milk", "milk", nullptr, false},
        LineCase{"[x] milk", "milk", nullptr, true},
        LineCase{"[X] milk", "milk", nullptr, true},
        LineCase{"- [ ] milk", "milk", nullptr, false},
        LineCase{"- [x] milk", "milk", nullptr, true},
        LineCase{"3. [ ] 2 x milk", "milk", "2 x", false},
        LineCase{"2 x milk", "milk", "2 x", false},
        LineCase{"2x milk", "milk", "2 x", false},
        LineCase{"2X Oat Milk", "Oat Milk", "2 x", false},
        LineCase{"1.5 x flour", "flour", "1.5 x", false},
        LineCase{"2 \xC3\x97 milk", "milk", "2 x", false},
        LineCase{"milk (2 l)", "milk", "2 l", false},
        LineCase{"milk(2 l)", "milk", "2 l", false},
        LineCase{"2 x milk (1 l)", "milk", "2 x 1 l", false},
        // Not list markup: kept as written.
        LineCase{"-milk", "-milk", nullptr, false},
        LineCase{"3 xmas crackers", "3 xmas crackers", nullptr, false},
        LineCase{"7up", "7up", nullptr, false},
        LineCase{"1.5 l water", "1.5 l water", nullptr, false},
        LineCase{"(2 l)", "(2 l)", nullptr, false},
        LineCase{"milk ()", "milk ()", nullptr, false},
        LineCase{"#1 coffee", "#1 coffee", nullptr, false},
        LineCase{"salt (fine) and pepper", "salt (fine) and pepper", nullptr, false}));

TEST(PastedLines, BlankLinesHeadingsAndBareMarkupAreDroppedInAnyLineEnding)
{
    // Mixes \r\n, \n and a lone \r. The bullet, the box and the number with nothing after them
    // give no line, so only eggs and bread remain.
    const QList<PastedLine> lines =
        parsePastedLines(QStringLiteral("# Week\r\n- eggs\r\n\n   \r- \n[ ]\n1. \n## Aldi\nbread\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].name, "eggs");
    EXPECT_EQ(lines[1].name, "bread");
}

TEST(PastedLines, SeveralLinesMeansTwoThatAreNotBlank)
{
    EXPECT_FALSE(holdsSeveralLines(QStringLiteral("milk")));
    EXPECT_FALSE(holdsSeveralLines(QStringLiteral("milk\n")));
    EXPECT_FALSE(holdsSeveralLines(QStringLiteral("\n  \nmilk\n\n")));
    EXPECT_TRUE(holdsSeveralLines(QStringLiteral("milk\neggs")));
    // The blank line between the two is not counted, and a lone \r separates lines just as well.
    EXPECT_TRUE(holdsSeveralLines(QStringLiteral("milk\r\n\r\neggs")));
    EXPECT_TRUE(holdsSeveralLines(QStringLiteral("milk\reggs")));
}

} // namespace
