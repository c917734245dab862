/*
 * Compares the project's JSON parser with the library's own: same document, same refusals, but
 * objects stored without spare capacity. The size check walks a parsed document recursively and is
 * run on both parsers' results, so the difference between them is itself tested.
 */
#include "vantrel_core/platform/json_parse.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every object of a document holds exactly its members, with no spare room left
// behind by growing it member by member.
bool objectsAreExactlySized(const Json& value)
{
    if (value.is_object()) {
        // The object type keeps its members in a growable array, which is why it has a capacity to
        // compare with its size.
        const auto& members = value.get_ref<const Json::object_t&>();
        if (members.capacity() != members.size())
            return false;
    }
    // Arrays are searched for objects inside them, but their own capacity is not checked.
    if (value.is_structured()) {
        for (const auto& child : value)
            if (!objectsAreExactlySized(child))
                return false;
    }
    return true;
}

TEST(JsonParseTest, GivesTheSameDocumentAsTheLibraryParser)
{
    const char* texts[] = {
        R"({"owner":"u1","lists":[{"id":"a","n":1,"f":1.5,"neg":-3,"big":18446744073709551615}],)"
        R"("items":{"a":[{"name":"Milk","checked":false,"note":null},{"name":"Eggs","qty":12}]},"z":[]})",
        R"({"b":1,"a":2,"b":3})", // a repeated key keeps its place and takes the last value
        R"([1,[2,[3,{}]],"x\u00e9",true,null])",
        R"("text")",
        R"(  42  )",
        R"({"k1":1,"k2":2,"k3":3,"k4":4,"k5":{"n":[{"a":1,"b":2,"c":3,"d":4,"e":5}]}})",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const Json expected = Json::parse(text);
        const Json parsed = json::parseOrDiscarded(std::string(text));
        EXPECT_EQ(parsed, expected);
        // Equality alone treats 1 and 1.0 as the same number; the text also shows such a change of
        // type. For the repeated key both must give {"b":3,"a":2}.
        EXPECT_EQ(parsed.dump(), expected.dump());
    }
}

TEST(JsonParseTest, InvalidTextIsDiscarded)
{
    // Besides empty and cut-off text, this covers a trailing comma, a missing comma and extra text
    // after a complete document.
    for (const char* text : {"", "{", R"({"a":1,})", "[1 2]", R"({"a":1} x)", "nul"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(json::parseOrDiscarded(std::string(text)).is_discarded());
    }
}

TEST(JsonParseTest, ObjectsAreNotGrownMemberByMember)
{
    const std::string text =
        R"({"owner":"u","ownerLocalIds":[],"lists":[],"items":{"l":[{"a":1,"b":2,"c":3,"d":4,"e":5}]},)"
        R"("stores":{},"sections":{},"ops":[]})";
    // Guards the next check: if the library left no spare room for this text, that check would
    // pass without proving anything.
    EXPECT_FALSE(objectsAreExactlySized(Json::parse(text))); // what growing leaves
    EXPECT_TRUE(objectsAreExactlySized(json::parseOrDiscarded(std::string(text))));
}

} // namespace
