#include "vantrel_pantrix/features/items/intelligence/category_guess.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using CatalogRows = std::vector<std::pair<const char*, const char*>>;

QList<Suggestion> catalogOf(const CatalogRows& rows)
{
    QList<Suggestion> catalog;
    for (const auto& [name, section] : rows)
        catalog.append(Suggestion(QString::fromUtf8(name), QString::fromUtf8(section)));
    return catalog;
}

// The small catalog that shows each rule of the guesser.
const CatalogRows exampleRows{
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
};
const CategoryGuesser example(catalogOf(exampleRows));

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

// A catalog, a history and the sections of the list, and what one name is guessed
// to be; the history rows are checked off in the order given.
struct HistoryRow {
    const char* name;
    int count;
    const char* section;
};

struct RuleCase {
    const char* rule;
    CatalogRows catalog;
    const char* name;
    std::optional<QString> expected;
    std::vector<HistoryRow> history = {};
    QStringList listSections = {};
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.rule << ": \"" << c.name << '"'; }

std::optional<QString> guessOf(const RuleCase& c)
{
    CheckOffCounts counts;
    CheckedPlaces places;
    for (const HistoryRow& row : c.history) {
        const QString name = QString::fromUtf8(row.name);
        counts.insert(name.toLower(), row.count);
        places.insert(name.toLower(), CheckedPlace{std::nullopt, QString::fromUtf8(row.section), name});
    }
    return CategoryGuesser(catalogOf(c.catalog)).guess(QString::fromUtf8(c.name), counts, places, c.listSections);
}

TEST(CategoryGuesserTest, DominantSectionNeedsThreeEntriesAndSixtyPercent)
{
    // Each catalog holds "peas" in a few entries of one more word; one history item,
    // "Pea soup", votes against them. The dominant section of "pea", where there is
    // one, adds twice its share to its votes.
    const std::vector<HistoryRow> soup{{"Pea soup", 1, "Soups"}};
    const std::vector<RuleCase> cases{
        // Frozen 1.51 against Soups 1.33: too close. Two entries are too few for a
        // dominant section, though both are Frozen.
        {"two of two entries", {{"Garden peas", "Frozen"}, {"Snap peas", "Frozen"}, {"Rice", "Pantry"}}, "peas",
         std::nullopt, soup},
        // Two of three (0.67) is dominant: Frozen 1.43 + 1.33 against Soups 1.26.
        {"two of three entries",
         {{"Garden peas", "Frozen"}, {"Snap peas", "Frozen"}, {"Canned peas", "Canned"}, {"Rice", "Pantry"}},
         "peas", "Frozen", soup},
        // Three of five is exactly 60 percent: Frozen 1.97 + 1.2 against Soups 2.31.
        {"three of five entries",
         {{"Garden peas", "Frozen"},
          {"Snap peas", "Frozen"},
          {"Minted peas", "Frozen"},
          {"Canned peas", "Canned"},
          {"Dried peas", "Pantry"}},
         "peas", "Frozen", {{"Pea soup", 1, "Soups"}, {"Pea shoots", 1, "Soups"}}},
        // Two of four (0.5) is not dominant: Frozen 1.36 against Soups 1.19.
        {"two of four entries",
         {{"Garden peas", "Frozen"}, {"Snap peas", "Frozen"}, {"Canned peas", "Canned"}, {"Dried peas", "Pantry"}},
         "peas", std::nullopt, soup},
    };
    for (const RuleCase& c : cases)
        EXPECT_EQ(guessOf(c), c.expected) << c.rule;
}

class GuessRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(GuessRuleTest, Guesses)
{
    EXPECT_EQ(guessOf(GetParam()), GetParam().expected);
}

// "Chicken stock": "Chicken wings" scores 0.38, the longer chicken names 0.25 and
// "Stock" has no section. "Rice vinegar": "Rice cakes sesame" scores 0.33.
const CatalogRows floorCatalog{
    {"Chicken wings", "Meat"},
    {"Chicken noodle soup cups", "Canned"},
    {"Chicken tikka masala kit", "World foods"},
    {"Chicken pot pie filling", "Frozen"},
    {"Stock", ""},
    {"Rice cakes sesame", "Snacks"},
    {"Rice paper wraps round", "World foods"},
    {"Rice pudding tins vanilla", "Desserts"},
    {"Vinegar", ""},
    {"Bread", "Bakery"},
};

// Eleven names score alike for "tea"; the nine that come first have no section.
const CatalogRows teaCatalog{
    {"Tea bags", ""},   {"Tea cups", ""},     {"Tea towels", ""},
    {"Tea lights", ""}, {"Tea pot", ""},      {"Tea strainer", ""},
    {"Tea cakes", ""},  {"Tea biscuits", ""}, {"Tea caddy", ""},
    {"Tea leaves loose", "Drinks"},
    {"Tea infuser ball", "Kitchen"},
};

// "coffee" is a common word against the rare "filters": in the small catalog
// Drinks (Coffee 0.66, Coffee beans 0.44) beats Household (Filters 0.86) by 1.28;
// in the large one Drinks has 1.06 against 0.87, only 1.22 times as much.
const CatalogRows smallCoffeeCatalog{
    {"Coffee", "Drinks"}, {"Coffee beans", "Drinks"}, {"Filters", "Household"},
    {"Sugar", "Baking"},  {"Tea", "Drinks"},
};
const CatalogRows largeCoffeeCatalog{
    {"Coffee", "Drinks"},        {"Coffee beans", "Drinks"}, {"Coffee mugs", "Kitchen"},
    {"Coffee creamer", "Dairy"}, {"Filters", "Household"},   {"Water filter", "Appliances"},
    {"Sugar", "Baking"},         {"Tea", "Drinks"},          {"Bread", "Bakery"},
    {"Eggs", "Dairy"},           {"Rice", "Pantry"},
};

// "coffee" in six of eight entries: Drinks (Coffee 0.65, Coffee beans 0.37) has
// 1.02 against Household 0.82 (Filters), just under 1.25 times as much.
const CatalogRows coffeeShopCatalog{
    {"Coffee", "Drinks"},          {"Coffee beans", "Drinks"}, {"Coffee mugs", "Kitchen"},
    {"Coffee creamer", "Dairy"},   {"Coffee grinder", "Appliances"}, {"Coffee cake", "Bakery"},
    {"Filters", "Household"},      {"Sugar", "Baking"},
};

// "bread" is Bakery in all three catalog entries; three kitchen things were checked off.
const CatalogRows breadCatalog{
    {"Bread rolls", "Bakery"}, {"Bread flour", "Bakery"}, {"Bread crumbs", "Bakery"}, {"Eggs", "Dairy"},
};
const std::vector<HistoryRow> breadHistory{
    {"Bread knife", 1, "Kitchen"}, {"Bread bin", 1, "Kitchen"}, {"Bread board", 1, "Kitchen"},
};

INSTANTIATE_TEST_SUITE_P(
    Rules, GuessRuleTest,
    ::testing::Values(
        RuleCase{"a similarity of 0.38 votes", floorCatalog, "chicken stock", "Meat"},
        RuleCase{"a similarity of 0.33 does not", floorCatalog, "rice vinegar", std::nullopt},
        RuleCase{"the tenth candidate votes and the eleventh does not", teaCatalog, "tea", "Drinks"},
        // Both score 0.81 for "tea"; the history item's vote counts twice.
        RuleCase{"a history vote counts twice",
                 {{"Green tea", "Drinks"}, {"Black pepper", "Spices"}},
                 "tea",
                 "Pantry",
                 {{"Black tea", 1, "Pantry"}}},
        RuleCase{"a common word weighs less than a rare one", smallCoffeeCatalog, "coffee filters", "Drinks"},
        RuleCase{"a word in more entries weighs less", largeCoffeeCatalog, "coffee filters", std::nullopt},
        RuleCase{"the weight of a word counts every entry", coffeeShopCatalog, "filter coffee", std::nullopt},
        // Produce 1.13 against Beverages 0.92 is too close, unless Produce is on the list.
        RuleCase{"a section on the list counts 1.25 times in the votes", exampleRows, "banana apple juice",
                 "Produce", {}, {"produce"}},
        // Bakery 3 x 0.72 + 2 x 1.0 for the dominant section (all three entries) against
        // Kitchen 3 x 2 x 0.63 is too close; on the list, 1.25 times both is enough.
        RuleCase{"a dominant section close behind another", breadCatalog, "bread", std::nullopt, breadHistory},
        RuleCase{"a dominant section on the list counts 1.25 times", breadCatalog, "bread", "Bakery",
                 breadHistory, {"Bakery"}}),
    [](const ::testing::TestParamInfo<RuleCase>& info) {
        // The rule in camel case: "a history vote" gives "AHistoryVote".
        std::string name;
        bool upper = true;
        for (const char* c = info.param.rule; *c; ++c) {
            if (std::isalnum(static_cast<unsigned char>(*c))) {
                name += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
                upper = false;
            } else if (*c == ' ') {
                upper = true;
            }
        }
        return name;
    });

} // namespace
