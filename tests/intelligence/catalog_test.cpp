/*
 * Runs the category guesser and the suggestion builder against the real asset instead of a small
 * made-up list, so an edit to the data can fail these tests as well as an edit to the code. The
 * asset is parsed once and shared read-only by all the tests. They check its size and uniqueness,
 * the section guessed for typed names, and the order and cutting of suggestions.
 */
#include "vantrel_pantrix/features/items/intelligence/category_guess.h"
#include "vantrel_pantrix/features/items/intelligence/suggestions.h"

#include "qstring_printer.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

// The catalog that ships with the app: its shape, and the sections it gives to
// names as people type them.
namespace {

// A file that cannot be opened gives an empty list, which the size check in the first test then
// reports.
QList<Suggestion> shippedCatalog()
{
    QFile file(QString::fromLatin1(suggestionsAssetPath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseSuggestions(QString::fromUtf8(file.readAll()));
}

// Parsed on the first call and kept until the program ends, so references to its entries stay
// valid across tests.
const QList<Suggestion>& catalog()
{
    static const QList<Suggestion> entries = shippedCatalog();
    return entries;
}

TEST(ShippedCatalogTest, HoldsThousandsOfDistinctItemsInAFewSections)
{
    ASSERT_GE(catalog().size(), 2000);
    QSet<QString> names;
    QSet<QString> sections;
    for (const Suggestion& entry : catalog()) {
        EXPECT_FALSE(entry.sectionName().isEmpty()) << entry.name().toStdString();
        // Compared in lower case: "Milk" and "milk" would count as the same item. The lower-case
        // name is also the key of the history built further down.
        EXPECT_FALSE(names.contains(entry.lowerName())) << entry.name().toStdString();
        names.insert(entry.lowerName());
        sections.insert(entry.sectionName());
    }
    // The upper bound catches section names that multiply, for example through different spellings
    // of one section.
    EXPECT_GE(sections.size(), 20);
    EXPECT_LE(sections.size(), 30);
}

// A name as someone might type it and the section it must be filed under.
struct TypedCase {
    const char* name;
    const char* section;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TypedCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const TypedCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class ShippedCatalogGuessTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(ShippedCatalogGuessTest, FilesTypicalNames)
{
    // Every parameter runs as a test of its own; the static guesser is built from the catalog once
    // for all of them.
    static const CategoryGuesser guesser(catalog());
    // The other inputs are empty, so the catalog has to settle the section. The expected value is
    // an optional, so no guess at all fails too.
    EXPECT_EQ(guesser.guess(QString::fromUtf8(GetParam().name), {}, {}, {}),
              std::optional<QString>(QString::fromUtf8(GetParam().section)));
}

// Several names share a word but not a section, so one word cannot decide: "Tortilla chips" are
// Snacks, "Chocolate chips" Baking and "Oven chips" Frozen. Likewise "Chicken thighs" are Meat &
// Seafood, but "Frozen chicken wings" are Frozen.
INSTANTIATE_TEST_SUITE_P(
    TypedNames, ShippedCatalogGuessTest,
    ::testing::Values(
        TypedCase{"Milk", "Dairy"}, TypedCase{"2 gallons milk", "Dairy"},
        TypedCase{"Large eggs 18 ct", "Dairy"}, TypedCase{"Greek yoghurt", "Dairy"},
        TypedCase{"Bananas", "Produce"}, TypedCase{"Yellow onion", "Produce"},
        TypedCase{"Russet potatoes 5 lb", "Produce"}, TypedCase{"Brussel sprouts", "Produce"},
        TypedCase{"Ground beef 1lb", "Meat & Seafood"}, TypedCase{"Chicken thighs", "Meat & Seafood"},
        TypedCase{"Deli turkey", "Deli"}, TypedCase{"Sourdough loaf", "Bakery"},
        TypedCase{"Frozen peas", "Frozen"}, TypedCase{"Frozen chicken wings", "Frozen"},
        TypedCase{"Tater tots", "Frozen"}, TypedCase{"Olive oil", "Pantry"},
        TypedCase{"Peanut butter", "Pantry"}, TypedCase{"Diced tomatoes", "Canned Goods"},
        TypedCase{"Black beans", "Canned Goods"}, TypedCase{"Penne", "Pasta & Rice"},
        TypedCase{"Jasmine rice", "Pasta & Rice"}, TypedCase{"Cheerios", "Breakfast & Cereal"},
        TypedCase{"Powdered sugar", "Baking"}, TypedCase{"Chocolate chips", "Baking"},
        TypedCase{"Paprika", "Spices & Seasonings"}, TypedCase{"Bay leaves", "Spices & Seasonings"},
        TypedCase{"BBQ sauce", "Condiments & Sauces"}, TypedCase{"Mayo", "Condiments & Sauces"},
        TypedCase{"Tortilla chips", "Snacks"}, TypedCase{"Gum", "Candy"},
        TypedCase{"Ginger ale", "Beverages"}, TypedCase{"Orange juice", "Beverages"},
        TypedCase{"K cups", "Coffee & Tea"}, TypedCase{"Green tea", "Coffee & Tea"},
        TypedCase{"Red wine", "Beer & Wine"}, TypedCase{"Fish sauce", "Condiments & Sauces"},
        TypedCase{"Miso paste", "International"}, TypedCase{"Paper towel", "Household"},
        TypedCase{"AA batteries", "Household"}, TypedCase{"Dishwasher tabs", "Cleaning"},
        TypedCase{"Tide pods", "Cleaning"}, TypedCase{"Body wash", "Personal Care"},
        TypedCase{"Q tips", "Personal Care"}, TypedCase{"Advil", "Health & Pharmacy"},
        TypedCase{"Vitamin D", "Health & Pharmacy"}, TypedCase{"Baby wipes", "Baby"},
        TypedCase{"Pull ups", "Baby"}, TypedCase{"Cat litter", "Pet"},
        TypedCase{"Dog treats", "Pet"},
        // As they are written in British shops.
        TypedCase{"Semi skimmed", "Dairy"}, TypedCase{"Loo roll", "Household"},
        TypedCase{"Washing up liquid", "Cleaning"}, TypedCase{"Bin bags", "Household"},
        TypedCase{"Coriander", "Produce"}, TypedCase{"Nappies", "Baby"},
        TypedCase{"Oven chips", "Frozen"}, TypedCase{"Crisps", "Snacks"}));

TEST(ShippedCatalogTest, SuggestsWhileTyping)
{
    // The typed text also begins words such as "strawberries"; the closer "Straws" has to lead.
    const auto result = buildSuggestions(catalog(), {}, QStringLiteral("straw"), {}, 5, {});
    ASSERT_FALSE(result.isEmpty());
    EXPECT_EQ(result.first().name(), "Straws");
    const auto apples = buildSuggestions(catalog(), {}, QStringLiteral("apples"), {}, 5, {});
    ASSERT_FALSE(apples.isEmpty());
    EXPECT_EQ(apples.first().name(), "Apples");
    EXPECT_EQ(apples.first().sectionName(), "Produce");
}

TEST(ShippedCatalogTest, AShorterLimitGivesThePrefixOfTheFullResult)
{
    // A history over every 7th catalog name, some of it excluded.
    CheckOffCounts counts;
    CheckedPlaces places;
    // For i = 0, 7, 14, 21, 28 the counts are 0, 2, 4, 1, 3 and then repeat, so many entries tie
    // and some have a count of zero.
    for (qsizetype i = 0; i < catalog().size(); i += 7) {
        const Suggestion& s = catalog()[i];
        counts.insert(s.lowerName(), int(i % 5));
        // With steps of 7 this holds for every 21st catalog entry, so some names have a count but
        // no place.
        if (i % 3 == 0)
            places.insert(s.lowerName(), CheckedPlace{QStringLiteral("1"), QStringLiteral("Aisle 1"), s.name()});
    }
    // "milk" is also typed in full below, so an excluded name must not use up a slot under the
    // limit.
    const QSet<QString> excluded{"milk", "bread", "apples"};
    for (const char* text : {"m", "mil", "milk", "apple", "a", "chicken b", "s", "beans", "ice cream"}) {
        // 100000 serves as no limit, which holds while fewer entries than that match.
        const auto all = buildSuggestions(catalog(), counts, QString::fromUtf8(text), excluded, 100000, places);
        for (qsizetype limit : {1, 5, 20, 100}) {
            const auto cut = buildSuggestions(catalog(), counts, QString::fromUtf8(text), excluded, limit, places);
            // Equal entries must keep one order whatever the limit, or a shortcut for small limits
            // would show here. When fewer entries match than the limit allows, mid() returns them
            // all and the comparison still holds.
            EXPECT_EQ(cut, all.mid(0, limit)) << text << " " << limit;
        }
    }
}

} // namespace
