/*
 * Checks the three text forms of an exported list: single CSV fields, plain text and Markdown. The
 * CSV cases run through a parameterized test of csvField, while the plain text and Markdown tests
 * render the same hand-made list and compare the whole output, so a changed blank line or indent
 * fails them too.
 */
#include "vantrel_pantrix/features/transfer/list_export.h"

#include <gtest/gtest.h>

#include <ostream>

// Stands outside the unnamed namespace because GoogleTest finds PrintTo by argument-dependent
// lookup, which searches the namespace of QString, the global one.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

struct FieldCase {
    const char* text;
    const char* field;
};

class CsvField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CsvField, QuotesWhatWouldBreakTheLineAndDefusesFormulas)
{
    EXPECT_EQ(csvField(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().field));
}

// Commas, quotes, \n and \r cause quoting, and inner quotes are doubled. A leading =, +, - or @
// gets an apostrophe first and the quotes go around the result: =1,2 becomes "'=1,2". In a=b the
// sign is not leading, so nothing changes. The literal is split after \xAE because the c that
// follows would otherwise be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(Fields, CsvField,
                         ::testing::Values(FieldCase{"Milk", "Milk"}, FieldCase{"", ""},
                                           FieldCase{"2 litres, organic", "\"2 litres, organic\""},
                                           FieldCase{"Brand \"Fresh\"", "\"Brand \"\"Fresh\"\"\""},
                                           FieldCase{"line\nbreak", "\"line\nbreak\""},
                                           FieldCase{"cr\rhere", "\"cr\rhere\""},
                                           FieldCase{"Cr\xC3\xA8" "me fra\xC3\xAE" "che", "Cr\xC3\xA8" "me fra\xC3\xAE" "che"},
                                           FieldCase{"=SUM(A1:A3)", "'=SUM(A1:A3)"},
                                           FieldCase{"+44 123", "'+44 123"},
                                           FieldCase{"-5", "'-5"},
                                           FieldCase{"@home", "'@home"},
                                           FieldCase{"=1,2", "\"'=1,2\""},
                                           FieldCase{"a=b", "a=b"}));

// A list by hand: one store with a section and unsectioned items, the Unknown
// Store, a recently checked item, and names that carry markup.
ExportedList handMade()
{
    ExportedList list;
    list.name = "Week #2";
    ListItem milk{.id = "1", .name = "Milk", .notes = QString("2 l")};
    ListItem star{.id = "2", .name = "5* Hotel_Soap"};
    ListItem card{.id = "3", .name = "Card"};
    ListItem apples{.id = "4", .name = "Apples", .checked = true};
    list.stores.push_back({"Aldi", false, {{"Dairy", false, {milk}}, {"Unknown", true, {star}}}});
    // The block of the Unknown Store has an empty name, so no section heading is written and Card
    // comes directly under the store.
    list.stores.push_back({"Unknown Store", true, {{QString(), true, {card}}}});
    list.recentlyChecked = {apples};
    return list;
}

TEST(ExportText, GroupsIndentItemsUnderTheirHeadings)
{
    // Each heading level adds two spaces: Milk sits at four under Aldi and Dairy, Card at two
    // because it has no section heading. Markup characters stay as they are here.
    EXPECT_EQ(toPlainText(handMade()), "Week #2\n"
                                       "\n"
                                       "Aldi\n"
                                       "  Dairy\n"
                                       "    Milk (2 l)\n"
                                       "  Unknown\n"
                                       "    5* Hotel_Soap\n"
                                       "\n"
                                       "Unknown Store\n"
                                       "  Card\n"
                                       "\n"
                                       "Recently Checked Off\n"
                                       "  Apples\n");
}

TEST(ExportMarkdown, ChecksBoxesAndEscapesMarkupInNames)
{
    // The #, * and _ in names are escaped so that they show as text; the parentheses around notes
    // are not. The box follows the checked flag, so only Apples has an x.
    EXPECT_EQ(toMarkdown(handMade()), "# Week \\#2\n"
                                      "\n"
                                      "## Aldi\n"
                                      "\n"
                                      "### Dairy\n"
                                      "\n"
                                      "- [ ] Milk (2 l)\n"
                                      "\n"
                                      "### Unknown\n"
                                      "\n"
                                      "- [ ] 5\\* Hotel\\_Soap\n"
                                      "\n"
                                      "## Unknown Store\n"
                                      "\n"
                                      "- [ ] Card\n"
                                      "\n"
                                      "## Recently Checked Off\n"
                                      "\n"
                                      "- [x] Apples\n");
}

} // namespace
