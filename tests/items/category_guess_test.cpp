#include "vantrel_pantrix/features/items/category_guess.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

namespace {

QList<Suggestion> catalogOf(std::initializer_list<std::pair<const char*, const char*>> rows)
{
    QList<Suggestion> catalog;
    for (const auto& [name, section] : rows)
        catalog.append(Suggestion(QString::fromUtf8(name), QString::fromUtf8(section)));
    return catalog;
}

// The small catalog that shows each rule of the guesser.
const CategoryGuesser example(catalogOf({
    {"Milk", "Dairy"},
    {"Chocolate milk", "Dairy"},
    {"Oat milk", "Dairy"},
    {"Almond milk", "Dairy"},
    {"Dark chocolate", "Snacks"},
    {"Chocolate bar", "Snacks"},
    {"Milk chocolate", "Snacks"},
    {"Apples", "Produce"},
    {"Bananas", "Produce"},
    {"Apple juice", "Beverages"},
}));

struct GuessCase {
    const char* name;
    std::optional<QString> expected;
};

void PrintTo(const GuessCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class ExampleCatalogTest : public ::testing::TestWithParam<GuessCase> {};

TEST_P(ExampleCatalogTest, GuessesWithAnEmptyHistory)
{
    EXPECT_EQ(example.guess(QString::fromUtf8(GetParam().name), {}, {}, {}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExampleCatalogTest,
    ::testing::Values(
        // Exact stems of "Apples"; "green" is unknown and dropped.
        GuessCase{"apple", "Produce"}, GuessCase{"Green Apples", "Produce"},
        GuessCase{"Skim milk", "Dairy"},
        // No exact entry: the votes and the stem's dominant section (3 of 4) decide.
        GuessCase{"chocolate", "Snacks"},
        // Produce (about 1.13) is not 1.25 times Beverages (about 0.92).
        GuessCase{"banana apple juice", std::nullopt},
        GuessCase{"zyrtec", std::nullopt},
        // Stop words and numbers only.
        GuessCase{"2 x 500 ml", std::nullopt}, GuessCase{"", std::nullopt},
        // An exact catalog entry wins over votes.
        GuessCase{"Dark Chocolate, 100 g", "Snacks"}, // Two exact entries tie; Dairy has more catalog entries.
        GuessCase{"milk chocolate", "Dairy"},
        GuessCase{"oat milk", "Dairy"}));

TEST(CategoryGuesserTest, HistoryItemWithTheSameStemsDecides)
{
    const CheckOffCounts counts{{"chocolate", 2}};
    const CheckedPlaces places{
        {"chocolate", CheckedPlace{QStringLiteral("1"), QStringLiteral("Baking"), QStringLiteral("Chocolate")}},
    };
    EXPECT_EQ(example.guess(QStringLiteral("chocolate"), counts, places, {}), "Baking");
    EXPECT_EQ(example.guess(QStringLiteral("dark chocolate"), counts, places, {}), "Snacks");
    // A count of 0 is no history.
    EXPECT_EQ(example.guess(QStringLiteral("chocolate"), {{"chocolate", 0}}, places, {}), "Snacks");
}

TEST(CategoryGuesserTest, HistoryWithoutAPlaceTakesTheCatalogSection)
{
    // "apples" in the history stands in for the catalog entry of that name.
    const CheckOffCounts counts{{"apples", 3}};
    EXPECT_EQ(example.guess(QStringLiteral("Apples"), counts, {}, {}), "Produce");
    const CheckedPlaces places{
        {"apples", CheckedPlace{std::nullopt, QStringLiteral("Fruit"), QStringLiteral("Apples")}},
    };
    EXPECT_EQ(example.guess(QStringLiteral("Apples"), counts, places, {}), "Fruit");
}

TEST(CategoryGuesserTest, WordsUnknownToTheCatalogDoNotCount)
{
    const CheckOffCounts counts{{"zyrtec", 5}};
    const CheckedPlaces places{
        {"zyrtec", CheckedPlace{std::nullopt, QStringLiteral("Pharmacy"), QStringLiteral("Zyrtec")}},
    };
    EXPECT_EQ(example.guess(QStringLiteral("Zyrtec"), counts, places, {}), std::nullopt);
}

TEST(CategoryGuesserTest, HistoryIsReadInTheOrderOfCheckOff)
{
    // "Teas" and "Tea" both have the stems of "tea" and tie on their exact scores;
    // neither section is in the catalog, so the one checked off first wins.
    const CategoryGuesser guesser(catalogOf({{"Green tea", "Hot drinks"}}));
    const CheckedPlaces places{
        {"teas", CheckedPlace{std::nullopt, QStringLiteral("Drinks"), QStringLiteral("Teas")}},
        {"tea", CheckedPlace{std::nullopt, QStringLiteral("Pantry"), QStringLiteral("Tea")}},
    };
    const CheckOffCounts teasFirst{{"teas", 1}, {"tea", 1}};
    const CheckOffCounts teaFirst{{"tea", 1}, {"teas", 1}};
    EXPECT_EQ(guesser.guess(QStringLiteral("tea"), teasFirst, places, {}), "Drinks");
    EXPECT_EQ(guesser.guess(QStringLiteral("tea"), teaFirst, places, {}), "Pantry");
}

TEST(CategoryGuesserTest, EmptyCatalogNeverGuesses)
{
    const CategoryGuesser empty;
    const CheckedPlaces places{
        {"milk", CheckedPlace{std::nullopt, QStringLiteral("Dairy"), QStringLiteral("Milk")}},
    };
    EXPECT_EQ(empty.guess(QStringLiteral("Milk"), {{"milk", 4}}, places, {"Dairy"}), std::nullopt);
}

TEST(CategoryGuesserTest, ExactTiesGoToTheLargerSectionThenTheFirstMet)
{
    const CategoryGuesser guesser(catalogOf({
        {"Tea", "Drinks"},
        {"Tea", "Pantry"},
        {"Rice", "Pantry"},
        {"Coffee", "Hot drinks"},
        {"Coffee", "Breakfast"},
    }));
    EXPECT_EQ(guesser.guess(QStringLiteral("tea"), {}, {}, {}), "Pantry");
    EXPECT_EQ(guesser.guess(QStringLiteral("coffee"), {}, {}, {}), "Hot drinks");
    // A section on the list counts 1.25 times.
    EXPECT_EQ(guesser.guess(QStringLiteral("tea"), {}, {}, {"drinks"}), "Drinks");
}

TEST(CategoryGuesserTest, SectionsOnTheListWeighMoreButKeepTheirRecordedForm)
{
    // "banana apple juice" is a tie without the list; Beverages on the list tips it.
    EXPECT_EQ(example.guess(QStringLiteral("banana apple juice"), {}, {}, {"BEVERAGES"}), std::nullopt);
    EXPECT_EQ(example.guess(QStringLiteral("apple juice drink"), {}, {}, {}), "Beverages");
    EXPECT_EQ(example.guess(QStringLiteral("juice apple banana"), {}, {}, {"produce"}), "Produce");
}

TEST(CategoryGuesserTest, DominantSectionNeedsThreeEntriesAndSixtyPercent)
{
    // "bean": 3 entries, 2 in Canned (0.67): dominant. "pea": 2 entries only.
    const CategoryGuesser guesser(catalogOf({
        {"Black beans", "Canned"},
        {"Kidney beans", "Canned"},
        {"Green beans", "Produce"},
        {"Peas", "Frozen"},
        {"Snap peas", "Produce"},
    }));
    // No exact entry: candidates Black/Kidney/Green beans vote, and the dominant
    // section of "bean" adds 2 x 0.67 to Canned.
    EXPECT_EQ(guesser.guess(QStringLiteral("beans in tomato"), {}, {}, {}), "Canned");
}

} // namespace
