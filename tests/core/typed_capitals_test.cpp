/*
 * Checks that capitaliseTypedWords raises the first letter of a word when that letter is new after
 * an edit, and leaves text that was there before as it is. One parameterised test compares the
 * result for each pair of texts, before and after, with the expected one.
 */
#include "vantrel_core/typed_capitals.h"

#include <gtest/gtest.h>

namespace {

struct TypedCase {
    const char* name;
    const char* before;
    const char* after;
    const char* expected;
};

class TypedWords : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedWords, CapitalisesLettersTypedAtWordStarts)
{
    EXPECT_EQ(capitaliseTypedWords(QString::fromUtf8(GetParam().before), QString::fromUtf8(GetParam().after)),
              QString::fromUtf8(GetParam().expected));
}

// The name of a case becomes part of its test's name, so it must be unique here and hold only
// letters, digits and underscores. A blank typed into "cityshop" leaves "city shop" as it is,
// because the s was not typed.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedWords,
    ::testing::Values(TypedCase{"firstLetter", "", "c", "C"},
                      TypedCase{"letterInsideAWord", "Cit", "City", "City"},
                      TypedCase{"letterAfterABlank", "City ", "City p", "City P"},
                      TypedCase{"minorWordsToo", "Bread ", "Bread a", "Bread A"},
                      TypedCase{"pastedWords", "", "city  pharmacy\tnorth", "City  Pharmacy\tNorth"},
                      TypedCase{"insertedInTheMiddle", "City Pharmacy", "City north Pharmacy", "City North Pharmacy"},
                      TypedCase{"replacedSelection", "Aldi", "l", "L"},
                      TypedCase{"textAlreadyThereKeepsItsForm", "city pharmacy", "city pharmacy!", "city pharmacy!"},
                      TypedCase{"aBlankTypedBeforeALowerCaseWord", "cityshop", "city shop", "city shop"},
                      TypedCase{"deletion", "City P", "City ", "City "},
                      TypedCase{"digitsAndMarksStay", "", "7-eleven", "7-eleven"},
                      TypedCase{"nonLatinLetters", "", "élan über", "Élan Über"}),
    [](const auto& info) { return info.param.name; });

} // namespace
