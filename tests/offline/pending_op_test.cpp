/*
 * Holds queued offline operations to an exact JSON text and checks the ids made on the client. The
 * round-trip test writes each sample operation, compares it with literal text, decodes that same
 * text and writes it again, so writer and reader are tied to one string and not merely to each
 * other. The other decode tests feed hand-written JSON: a null placement, an unknown type, and
 * missing or mistyped keys. Two different instants run through them, one given to the operation
 * and one given to the decoder, which shows where a decoded operation gets its time.
 */
#include "vantrel_pantrix/features/offline/pending_op.h"

#include "vantrel_core/platform/random_source.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// The 123456 microseconds past the second make a writer that cuts to milliseconds fail the
// comparison.
const UtcTime t0 = UtcTime::fromMicros(1'700'000'000'123'456);
// Differs from t0, so a decoder that took the time from the JSON would be noticed.
const UtcTime decodeTime = UtcTime::fromMillis(1'800'000'000'000);

// Byte i is i * 17, or 0x11 times i, so sixteen bytes run 00, 11, 22 up to ff and a lost or
// reordered byte shows. From the seventeenth byte on the values no longer fit and wrap.
class FixedRandom final : public RandomSource {
public:
    QByteArray bytes(int count) override
    {
        QByteArray out;
        for (int i = 0; i < count; ++i)
            out.append(char(i * 17));
        return out;
    }
};

// `make` builds a fresh operation when called; `json` is the full expected text, with a bare AT
// where the quoted time goes.
struct RoundTrip {
    const char* name;
    std::function<PendingOpPtr()> make;
    const char* json;
};

// Fills in the ids and base version shared by the update rows and leaves the rest to `fill`.
// Fields it doesn't set are written as null, except placement, whose key is then left out.
PendingOpPtr update(std::function<void(UpdateItemOp&)> fill)
{
    auto op = std::make_unique<UpdateItemOp>("1", t0, "7", 3);
    fill(*op);
    return op;
}

} // namespace

TEST(PendingOpJson, EveryKindWritesItsKeysInOrderAndDecodesToTheSameOperation)
{
    const std::string at = "\"2023-11-14T22:13:20.123456Z\"";
    const RoundTrip cases[] = {
        {"add", [] { return std::make_unique<AddItemOp>("1", t0, "ab", "Milk"); },
         R"({"type":"add","at":AT,"listId":"1","clientId":"ab","name":"Milk"})"},
        {"update checked only", [] { return update([](UpdateItemOp& op) { op.checked = true; }); },
         R"({"type":"update","at":AT,"listId":"1","itemId":"7","baseVersion":3,"name":null,"notes":null,"checked":true})"},
        {"update everything",
         [] {
             return update([](UpdateItemOp& op) {
                 op.name = "Oat milk";
                 op.notes = " raw ";
                 op.checked = false;
                 op.placement = ItemPlacement{QString("4"), QString("local-5")};
             });
         },
         R"({"type":"update","at":AT,"listId":"1","itemId":"7","baseVersion":3,"name":"Oat milk","notes":" raw ",)"
         R"("checked":false,"placement":{"storeId":"4","sectionId":"local-5"}})"},
        {"update to no store", [] { return update([](UpdateItemOp& op) { op.placement = ItemPlacement{}; }); },
         R"({"type":"update","at":AT,"listId":"1","itemId":"7","baseVersion":3,"name":null,"notes":null,)"
         R"("checked":null,"placement":{"storeId":null,"sectionId":null}})"},
        {"moveToList", [] { return std::make_unique<MoveToListOp>("1", t0, "7", 3, "2", "Milk", std::nullopt); },
         R"({"type":"moveToList","at":AT,"listId":"1","itemId":"7","baseVersion":3,"targetListId":"2","name":"Milk","notes":null})"},
        {"delete", [] { return std::make_unique<DeleteItemOp>("1", t0, "7", 3); },
         R"({"type":"delete","at":AT,"listId":"1","itemId":"7","baseVersion":3})"},
        {"renameList", [] { return std::make_unique<RenameListOp>("1", t0, 9, "Week"); },
         R"({"type":"renameList","at":AT,"listId":"1","baseVersion":9,"name":"Week"})"},
        {"deleteList", [] { return std::make_unique<DeleteListOp>("1", t0, 9); },
         R"({"type":"deleteList","at":AT,"listId":"1","baseVersion":9})"},
        {"addStore", [] { return std::make_unique<AddStoreOp>("1", t0, "cd", "Aldi"); },
         R"({"type":"addStore","at":AT,"listId":"1","clientId":"cd","name":"Aldi"})"},
        {"renameStore", [] { return std::make_unique<RenameStoreOp>("1", t0, "4", 2, "Lidl"); },
         R"({"type":"renameStore","at":AT,"listId":"1","storeId":"4","baseVersion":2,"name":"Lidl"})"},
        {"deleteStore", [] { return std::make_unique<DeleteStoreOp>("1", t0, "4", 2); },
         R"({"type":"deleteStore","at":AT,"listId":"1","storeId":"4","baseVersion":2})"},
        {"addSection", [] { return std::make_unique<AddSectionOp>("1", t0, "ef", "local-cd", "Dairy"); },
         R"({"type":"addSection","at":AT,"listId":"1","clientId":"ef","storeId":"local-cd","name":"Dairy"})"},
        {"renameSection", [] { return std::make_unique<RenameSectionOp>("1", t0, "5", 1, "Fridge"); },
         R"({"type":"renameSection","at":AT,"listId":"1","sectionId":"5","baseVersion":1,"name":"Fridge"})"},
    };
    for (const auto& c : cases) {
        std::string expected = c.json;
        // Only the first AT is replaced, which is the time, since no type name before it contains
        // those capitals.
        expected.replace(expected.find("AT"), 2, at);
        const PendingOpPtr op = c.make();
        EXPECT_EQ(op->toJson().dump(), expected) << c.name;
        const PendingOpPtr decoded = PendingOp::decode(Json::parse(expected), decodeTime);
        // The text carries t0, yet the decoded operation must hold the time passed to decode.
        EXPECT_EQ(decoded->at, decodeTime) << c.name;
        // With t0 put back, the text comparison covers the remaining fields in one go.
        decoded->at = t0;
        EXPECT_EQ(decoded->toJson().dump(), expected) << c.name;
        EXPECT_EQ(op->clone()->toJson().dump(), expected) << c.name;
    }
}

// A null placement means the update doesn't touch it, while an object with two null ids is a
// placement of its own: no store and no section. Mixing them up would turn an untouched item into
// an unplaced one.
TEST(PendingOpJson, PlacementNullDecodesToNoPlacement)
{
    const auto op = PendingOp::decode(
        Json::parse(R"({"type":"update","listId":"1","itemId":"7","baseVersion":3,"name":null,"notes":null,)"
                    R"("checked":null,"placement":null})"),
        decodeTime);
    auto* update = dynamic_cast<UpdateItemOp*>(op.get());
    ASSERT_TRUE(update);
    EXPECT_EQ(update->placement, std::nullopt);
    EXPECT_FALSE(update->toJson().contains("placement"));

    const auto moved = PendingOp::decode(
        Json::parse(R"({"type":"update","listId":"1","itemId":"7","baseVersion":3,"name":null,"notes":null,)"
                    R"("checked":null,"placement":{"storeId":null,"sectionId":null}})"),
        decodeTime);
    EXPECT_EQ(dynamic_cast<UpdateItemOp&>(*moved).placement, ItemPlacement{});
}

TEST(PendingOpJson, RejectsUnknownTypesAndBadKeys)
{
    try {
        PendingOp::decode(Json::parse(R"({"type":"archive","listId":"1"})"), decodeTime);
        FAIL() << "no error";
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "Unknown outbox op type: archive");
    }

    // Rows cover missing keys, values of the wrong JSON type (a number as listId, a string as
    // baseVersion, an array as placement) and a root that is a string. All must end in
    // JsonTypeError; the unknown type above is caught as a FormatError that names it.
    const char* bad[] = {
        R"({"listId":"1","clientId":"a","name":"x"})",
        R"({"type":"add","clientId":"a","name":"x"})",
        R"({"type":"add","listId":"1","name":"x"})",
        R"({"type":"add","listId":1,"clientId":"a","name":"x"})",
        R"({"type":"update","listId":"1","itemId":"7","name":null})",
        R"({"type":"update","listId":"1","itemId":"7","baseVersion":3,"checked":"yes"})",
        R"({"type":"update","listId":"1","itemId":"7","baseVersion":3,"placement":[]})",
        R"({"type":"moveToList","listId":"1","itemId":"7","baseVersion":3,"name":"x"})",
        R"({"type":"delete","listId":"1","baseVersion":3})",
        R"({"type":"renameList","listId":"1","baseVersion":3})",
        R"({"type":"deleteList","listId":"1"})",
        R"({"type":"renameStore","listId":"1","storeId":"4","name":"x"})",
        R"({"type":"deleteStore","listId":"1","baseVersion":1})",
        R"({"type":"addSection","listId":"1","clientId":"a","name":"x"})",
        R"({"type":"renameSection","listId":"1","sectionId":"5","baseVersion":"1","name":"x"})",
        R"("add")",
    };
    for (const char* text : bad)
        EXPECT_THROW(PendingOp::decode(Json::parse(text), decodeTime), JsonTypeError) << text;
}

TEST(LocalIds, ClientIdsAreSecureHexAndLocalIdsAreRecognised)
{
    FixedRandom fixed;
    EXPECT_EQ(newClientId(fixed), "00112233445566778899aabbccddeeff");

    SystemRandomSource system;
    const QRegularExpression hex("^[0-9a-f]{32}$");
    const QString a = newClientId(system);
    const QString b = newClientId(system);
    EXPECT_TRUE(hex.match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(hex.match(b).hasMatch()) << b.toStdString();
    EXPECT_NE(a, b);

    EXPECT_EQ(localIdFor(a), "local-" + a);
    EXPECT_TRUE(isLocalId(localIdFor(a)));
    // The prefix counts with its hyphen, so the bare word is no local id.
    EXPECT_FALSE(isLocalId("local"));
    EXPECT_FALSE(isLocalId("42"));
}
