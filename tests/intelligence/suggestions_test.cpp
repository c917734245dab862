/*
 * Checks how a typed name turns into ranked suggestions, from reading the tab-separated catalog to
 * stemming, matching, ordering and limiting. Small helpers build catalogs from literal pairs and
 * reduce results to their names, so that most expectations are ordered name lists in which a wrong
 * rank fails as clearly as a wrong match. The check-off history enters as counts, places or times
 * keyed by lower-case name, and is merged with the catalog so that a name known to both appears
 * once. A shared constant catalog serves most cases; tests about duplicate names or indexes build
 * their own.
 */
#include "vantrel_pantrix/features/items/intelligence/suggestions.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace std::chrono;

namespace {

QList<Suggestion> catalogOf(std::initializer_list<std::pair<const char*, const char*>> rows)
{
    QList<Suggestion> catalog;
    for (const auto& [name, section] : rows)
        catalog.append(Suggestion(QString::fromUtf8(name), QString::fromUtf8(section)));
    return catalog;
}

QStringList namesOf(const QList<Suggestion>& list)
{
    QStringList names;
    for (const Suggestion& s : list)
        names.append(s.name());
    return names;
}

// The names overlap on purpose: "Apple" and "Apples" share the stem "appl", "Pineapple" holds
// "apple" inside a word, and "Chocolate milk" and "Milk chocolate" have the same words and length.
// Adding or renaming a row can change the expected lists of many cases below.
const QList<Suggestion> catalog = catalogOf({
    {"Almond milk", "Dairy"},
    {"Milk", "Dairy"},
    {"Berry jam", "Pantry"},
    {"Apple", "Produce"},
    {"Apples", "Produce"},
    {"Apple juice", "Beverages"},
    {"Pineapple", "Produce"},
    {"Chocolate milk", "Dairy"},
    {"Milk chocolate", "Candy"},
    {"Bread", "Bakery"},
});

// The default limit of 100 is far above the ten catalog rows, so nothing is cut unless a test
// passes its own limit. The limit comes last here but before the places in buildSuggestions.
QStringList suggest(const QString& text, const CheckOffCounts& counts = {},
                    const QSet<QString>& excluded = {}, const CheckedPlaces& places = {},
                    qsizetype limit = 100)
{
    return namesOf(buildSuggestions(catalog, counts, text, excluded, limit, places));
}

TEST(SuggestionTest, DerivesLowerNameStemsAndKey)
{
    const Suggestion s(QStringLiteral("Green Apples, 2kg"), QStringLiteral("Produce"));
    EXPECT_EQ(s.lowerName(), "green apples, 2kg");
    // The comma belongs to no stem, "Apples" loses its ending and "2kg" stays whole; the key below
    // is these stems joined by single spaces.
    EXPECT_EQ(s.stems(), (QStringList{"green", "appl", "2kg"}));
    EXPECT_EQ(s.stemKey(), "green appl 2kg");
    EXPECT_FALSE(s.storeId().has_value());
    EXPECT_FALSE(s.guessed());
}

TEST(ParseSuggestionsTest, ReadsTheCatalogFile)
{
    // Eight lines give five entries. The header, the blank line and the row without a name are
    // dropped. The carriage return and the outer spaces are trimmed, "Eggs" without a tab gets an
    // empty section, and "Odd" is split at its first tab so that the second stays in the section.
    // The second "Milk" is kept: parsing does not merge duplicates.
    const auto parsed = parseSuggestions(QStringLiteral(
        "name\tsection\n"
        "Milk\tDairy\r\n"
        "\n"
        "  Bread  \t  Bakery \n"
        "Eggs\n"
        "\tNo name\n"
        "Odd\tA\tB\n"
        "Milk\tFrozen\n"));
    ASSERT_EQ(parsed.size(), 5);
    const QStringList sections{"Dairy", "Bakery", "", "A\tB", "Frozen"};
    EXPECT_EQ(namesOf(parsed), (QStringList{"Milk", "Bread", "Eggs", "Odd", "Milk"}));
    for (qsizetype i = 0; i < parsed.size(); ++i)
        EXPECT_EQ(parsed[i].sectionName(), sections[i]) << i;
}

TEST(ParseSuggestionsTest, EmptyAndHeaderOnlyFilesGiveAnEmptyCatalog)
{
    EXPECT_TRUE(parseSuggestions(QString()).isEmpty());
    EXPECT_TRUE(parseSuggestions(QStringLiteral("name\tsection\n")).isEmpty());
}

struct MatchCase {
    const char* text;
    QStringList expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MatchCase. It makes a failing case show its typed text instead of the raw bytes of the struct.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class BuildSuggestionsMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(BuildSuggestionsMatchTest, OffersNamesHoldingEveryWord)
{
    EXPECT_EQ(suggest(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

// For "Apple" the exact name leads, "Apples" follows with the same stem key, and "Apple juice"
// with the whole word precedes "Pineapple", which merely contains it. "APP" is a whole word
// nowhere, so length decides: 5, 6, 9 and 11 characters. "milk milk" finds nothing because no name
// has two words for it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildSuggestionsMatchTest,
    ::testing::Values(
        MatchCase{"", {}}, MatchCase{"   \t ", {}},
        // Fragments match inside words; whole-word matches come first, then shorter names.
        MatchCase{"mil", {"Milk", "Almond milk", "Chocolate milk", "Milk chocolate"}},
        MatchCase{"milk", {"Milk", "Almond milk", "Chocolate milk", "Milk chocolate"}},
        // Two fragments must fall on different words.
        MatchCase{"alm mil", {"Almond milk"}}, MatchCase{"milk milk", {}},
        // Any Unicode whitespace separates typed words (here a no-break space).
        MatchCase{"alm\xc2\xa0mil", {"Almond milk"}},
        MatchCase{"chocolate milk", {"Chocolate milk", "Milk chocolate"}},
        // A stem match counts where the text is no substring.
        MatchCase{"berries", {"Berry jam"}},
        // Same stem key leads; the exact name leads those.
        MatchCase{"apples", {"Apples", "Apple", "Apple juice"}}, MatchCase{"Apple", {"Apple", "Apples", "Apple juice", "Pineapple"}},
        MatchCase{"APP", {"Apple", "Apples", "Pineapple", "Apple juice"}},
        MatchCase{"zzz", {}}));

TEST(BuildSuggestionsTest, HistoryComesFirstOnceWithItsPlace)
{
    const CheckOffCounts counts{{"milk", 3}, {"oat milk", 5}, {"bread", 0}, {"chocolate milk", 1}};
    // A place supplies the spelling to show: "oat milk" comes back as "Oat Milk", while "chocolate
    // milk" has no place and keeps its lower-case key.
    const CheckedPlaces places{
        {"milk", CheckedPlace{QStringLiteral("7"), QStringLiteral("Fridge"), QStringLiteral("Milk")}},
        {"oat milk", CheckedPlace{std::nullopt, std::nullopt, QStringLiteral("Oat Milk")}},
    };
    const auto result = buildSuggestions(catalog, counts, QStringLiteral("mil"), {}, 100, places);
    // History first (full-word match, then the higher count), then the catalog without the
    // history's names.
    EXPECT_EQ(namesOf(result),
              (QStringList{"Oat Milk", "Milk", "chocolate milk", "Almond milk", "Milk chocolate"}));
    EXPECT_EQ(result[1].sectionName(), "Fridge");
    EXPECT_EQ(result[1].storeId(), std::optional<QString>("7"));
    // This place has no section and the catalog has no "Oat milk", so the section stays empty.
    EXPECT_EQ(result[0].sectionName(), "");
    // Without a place the section comes from the catalog.
    EXPECT_EQ(result[2].sectionName(), "Dairy");
    EXPECT_FALSE(result[2].storeId().has_value());
}

TEST(BuildSuggestionsTest, HistoryNamesMatchByStemAndOutsideAscii)
{
    // "berry" is no substring of "mixed berries", so that name is found through the shared stem.
    // The accented queries check that case folding and fragment matching work beyond ASCII: "ème"
    // falls inside the first word and "fr" begins the second.
    const CheckOffCounts counts{{"mixed berries", 1}, {"crème fraîche", 2}, {"eggs", 4}};
    const CheckedPlaces places{
        {"mixed berries", CheckedPlace{std::nullopt, std::nullopt, QStringLiteral("Mixed Berries")}},
        {"crème fraîche", CheckedPlace{std::nullopt, std::nullopt, QStringLiteral("Crème Fraîche")}},
    };
    EXPECT_EQ(suggest(QStringLiteral("berry"), counts, {}, places),
              (QStringList{"Mixed Berries", "Berry jam"}));
    EXPECT_EQ(suggest(QStringLiteral("FRAÎ"), counts, {}, places), (QStringList{"Crème Fraîche"}));
    EXPECT_EQ(suggest(QStringLiteral("ème fr"), counts, {}, places), (QStringList{"Crème Fraîche"}));
}

TEST(BuildSuggestionsTest, ExcludedNamesAreNeverOffered)
{
    const CheckOffCounts counts{{"almond milk", 2}};
    // Exclusion compares whole lower-case names and covers history and catalog alike. "Almond
    // milk" is left out although it has a count, while "Chocolate milk" stays although it contains
    // the excluded "milk".
    EXPECT_EQ(suggest(QStringLiteral("milk"), counts, {"almond milk", "milk"}),
              (QStringList{"Chocolate milk", "Milk chocolate"}));
}

TEST(BuildSuggestionsTest, ResultIsCutToTheLimit)
{
    // The cut follows the ranking: of the four milk names the two best remain, not the first two
    // rows of the catalog, where "Almond milk" precedes "Milk".
    EXPECT_EQ(suggest(QStringLiteral("milk"), {}, {}, {}, 2), (QStringList{"Milk", "Almond milk"}));
    EXPECT_TRUE(suggest(QStringLiteral("milk"), {}, {}, {}, 0).isEmpty());
}

TEST(LikelySuggestionsTest, OffersTheHistoryByLikelihood)
{
    // A fixed time keeps the likelihoods the same on every run.
    const UtcTime now = UtcTime::fromMillis(1'765'000'000'000);
    const CheckHistory history{
        {"bread", {now - days(60)}},
        {"milk", {now - days(21), now - days(14), now - days(7)}},
        {"apples", {now - days(30)}},
        {"eggs", {now - days(14), now - days(7)}},
    };
    const CheckedPlaces places{
        {"milk", CheckedPlace{QStringLiteral("2"), QStringLiteral("Fridge"), QStringLiteral("Milk")}},
    };
    // Milk was checked off every 7 days, last 7 days ago, and leads. Apples and bread have one
    // check-off each, 30 and 60 days old, and the more recent comes first. Eggs would qualify but
    // are excluded.
    const auto result = likelySuggestions(catalog, history, now, {"eggs"}, 10, places);
    EXPECT_EQ(namesOf(result), (QStringList{"Milk", "apples", "bread"}));
    EXPECT_EQ(result[0].sectionName(), "Fridge");
    EXPECT_EQ(result[1].sectionName(), "Produce");
    EXPECT_EQ(result[2].sectionName(), "Bakery");
    EXPECT_EQ(likelySuggestions(catalog, history, now, {}, 1, places).size(), 1);
}

TEST(SuggestionsTest, HistoryWithoutAPlaceTakesTheSectionOfTheLastCatalogEntryOfItsName)
{
    // Both "Milk" rows give way to the one history entry, whose section is taken from the later
    // row, "Fridge". The typed and the likely suggestions must agree on this.
    const auto twice = catalogOf({{"Milk", "Dairy"}, {"Oat milk", "Dairy"}, {"Milk", "Fridge"}});
    const auto typed = buildSuggestions(twice, {{"milk", 2}}, QStringLiteral("milk"), {}, 10, {});
    ASSERT_EQ(namesOf(typed), (QStringList{"milk", "Oat milk"}));
    EXPECT_EQ(typed[0].sectionName(), "Fridge");

    const UtcTime now = UtcTime::fromMillis(1'765'000'000'000);
    const auto likely = likelySuggestions(twice, {{"milk", {now - days(7)}}}, now, {}, 10, {});
    ASSERT_EQ(namesOf(likely), QStringList{"milk"});
    EXPECT_EQ(likely[0].sectionName(), "Fridge");
}

TEST(ExactMatchIndexTest, PrefersTheExactNameOverTheStemKey)
{
    const auto list = catalogOf({{"Apple", ""}, {"Apple juice", ""}, {"Apples", ""}});
    // Index 0 has the same stem key "appl", but the trimmed, case-folded text equals the name at
    // 2, so the exact name wins over the earlier position.
    EXPECT_EQ(exactMatchIndex(list, QStringLiteral("  APPLES ")), 2);
    EXPECT_EQ(exactMatchIndex(list, QStringLiteral("apple")), 0);
    // No name is "appl", so the first entry with that stem key is returned.
    EXPECT_EQ(exactMatchIndex(list, QStringLiteral("appl")), 0);
    EXPECT_EQ(exactMatchIndex(list, QStringLiteral("juice")), -1);
    // Text without any word has no stems to compare and must match nothing.
    EXPECT_EQ(exactMatchIndex(list, QStringLiteral("?!")), -1);
    EXPECT_EQ(exactMatchIndex({}, QStringLiteral("apple")), -1);
}

} // namespace

// Text of many repeated words once tried every combination of their places in a
// name and froze the add field for minutes.
TEST(BuildSuggestionsTest, ManyRepeatedWordsDoNotStallTheField)
{
    QFile file(QStringLiteral(PANTRIX_SOURCE_DIR "/fuzz/regressions/suggestions/many-repeated-words.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<Suggestion> catalog = parseSuggestions(QString::fromUtf8(file.readAll()));
    // Stops the test here, since back() on an empty list is undefined.
    ASSERT_FALSE(catalog.isEmpty());
    (void)buildSuggestions(catalog, {}, catalog.back().name(), {}, 10, {});

    // The query equals the name: 40 times "pp" and one "a". Each typed word needs its own word in
    // the name, and the equal ones can be paired in 40! ways, so the matcher must not try them
    // all. The results are discarded; what counts is that the calls return.
    const QString words = QStringLiteral("pp ").repeated(40) + QStringLiteral("a");
    const QList<Suggestion> many = {Suggestion(words, QStringLiteral("Pantry"))};
    (void)buildSuggestions(many, {}, words, {}, 10, {});
}
