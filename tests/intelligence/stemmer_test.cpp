/*
 * Checks the stemmer at three levels: stemWord reduces one word, nameWords cuts a name into
 * lowercase words, and stemKeyOf turns a whole name into its stems joined by single spaces. Tables
 * of input and expected result drive the first and the last; plain tests cover long words and the
 * splitting.
 */
#include "vantrel_pantrix/features/items/intelligence/stemmer.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

namespace {

struct StemCase {
    const char* word;
    const char* stem;
};

// Lets GoogleTest show the word instead of the bytes of the struct. It has to stay in the
// namespace of StemCase to be found.
void PrintTo(const StemCase& c, std::ostream* os) { *os << c.word; }

class StemWordTest : public ::testing::TestWithParam<StemCase> {};

TEST_P(StemWordTest, GivesThePorterStem)
{
    EXPECT_EQ(stemWord(QString::fromUtf8(GetParam().word)), QString::fromUtf8(GetParam().stem))
        << GetParam().word;
}

// Some cases pass through several steps: "generalization" becomes "generalize", "general" and then
// "gener". "filing" loses "ing" and gets an "e" back, while "hopping" loses its doubled "p" and
// "falling" keeps both letters "l". "crèmes" loses only the "s": with "è" as a consonant, no vowel
// stands before the final "e", so that stays.
INSTANTIATE_TEST_SUITE_P(
    WordTable, StemWordTest,
    ::testing::Values(
        // Short words are left alone.
        StemCase{"is", "is"}, StemCase{"y", "y"}, StemCase{"", ""}, StemCase{"gas", "ga"},
        // Singular and plural meet.
        StemCase{"apples", "appl"}, StemCase{"apple", "appl"}, StemCase{"tomatoes", "tomato"},
        StemCase{"tomato", "tomato"}, StemCase{"berries", "berri"}, StemCase{"berry", "berri"},
        StemCase{"cheeses", "chees"}, StemCase{"cheese", "chees"}, StemCase{"eggs", "egg"},
        // Step 1a.
        StemCase{"caresses", "caress"}, StemCase{"ponies", "poni"}, StemCase{"glasses", "glass"},
        // Step 1b.
        StemCase{"feed", "feed"}, StemCase{"agreed", "agre"}, StemCase{"running", "run"},
        StemCase{"hopping", "hop"}, StemCase{"filing", "file"}, StemCase{"conflated", "conflat"},
        StemCase{"sized", "size"}, StemCase{"falling", "fall"}, StemCase{"hissing", "hiss"},
        StemCase{"fizzed", "fizz"}, StemCase{"sing", "sing"},
        // Steps 2 to 4.
        StemCase{"relational", "relat"}, StemCase{"generalization", "gener"},
        StemCase{"adjustment", "adjust"}, StemCase{"conditional", "condit"},
        StemCase{"hopefulness", "hope"}, StemCase{"electrical", "electr"},
        StemCase{"adoption", "adopt"}, StemCase{"onion", "onion"},
        // A matched suffix whose condition fails ends the step: "ion" after "n" stays.
        StemCase{"companion", "companion"}, StemCase{"opinion", "opinion"},
        // Step 5.
        StemCase{"controll", "control"}, StemCase{"probate", "probat"}, StemCase{"rate", "rate"},
        StemCase{"cease", "ceas"}, StemCase{"roll", "roll"},
        // "y" after a vowel is a consonant, after a consonant a vowel.
        StemCase{"toy", "toi"}, StemCase{"sky", "sky"}, StemCase{"syzygy", "syzygi"},
        StemCase{"yyyyy", "yyyyi"},
        // Characters other than ASCII letters are consonants.
        StemCase{"crème", "crème"}, StemCase{"crèmes", "crème"}, StemCase{"500g", "500g"}));

struct KeyCase {
    const char* name;
    const char* key;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class StemKeyTest : public ::testing::TestWithParam<KeyCase> {};

// Word order and repeated words are kept. "Crème" becomes "cr me" here because the name is split
// at "è" before stemming, whereas stemWord takes the letter as part of the word. A name without
// ASCII letters or digits has an empty key.
TEST_P(StemKeyTest, StemsEachWordOfTheName)
{
    EXPECT_EQ(stemKeyOf(QString::fromUtf8(GetParam().name)), QString::fromUtf8(GetParam().key))
        << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, StemKeyTest,
    ::testing::Values(KeyCase{"2% Milk", "2 milk"}, KeyCase{"Crème fraîche", "cr me fra che"},
                      KeyCase{"Green Apples", "green appl"}, KeyCase{"eggs, eggs", "egg egg"},
                      KeyCase{"  Tomatoes  ", "tomato"}, KeyCase{"!!! -- ??", ""},
                      KeyCase{"", ""}));

TEST(StemmerTest, LongWordsAreStemmedLikeShortOnes)
{
    // Stems of 10 and 80 letters. They end in a single vowel, so removing "ing" calls for no
    // repair of the ending, and "ational" first becomes "ate", which a later step removes.
    for (int n : {5, 40}) {
        const QString stem = QStringLiteral("ba").repeated(n);
        EXPECT_EQ(stemWord(stem + QStringLiteral("ational")), stem) << n;
        EXPECT_EQ(stemWord(stem + QStringLiteral("ing")), stem) << n;
    }
}

TEST(StemmerTest, NameWordsSplitsAtEverythingButAsciiLettersAndDigits)
{
    // The apostrophe separates the "s" as a word of its own, the ampersand leaves no empty word,
    // and "500ml" stays whole.
    EXPECT_EQ(nameWords(QStringLiteral("Ben & Jerry's 500ml")),
              (QStringList{"ben", "jerry", "s", "500ml"}));
    EXPECT_TRUE(nameWords(QStringLiteral("  ")).isEmpty());
}

} // namespace
