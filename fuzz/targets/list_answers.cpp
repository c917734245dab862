// Every answer the list repository decodes: the sync answer, and the arrays
// and single records of lists, items, stores, sections and members. The first
// byte picks the answer; the rest is the answer's JSON. A wrong shape may only
// raise JsonTypeError or FormatError.
#include "fuzz/fuzz_input.h"
#include "vantrel_pantrix/features/lists/list_repository_answers.h"

namespace {

void decode(std::uint8_t kind, const std::optional<Json>& answer)
{
    switch (kind % 11) {
    case 0: (void)SyncChanges::fromJson(answerValue(answer, "the sync answer")); break;
    case 1: (void)answerArray(answerValue(answer, "lists"), &ShoppingList::fromJson, "lists"); break;
    case 2: (void)answerRecord(answer, &ShoppingList::fromJson, "a list"); break;
    case 3: (void)answerArray(answerValue(answer, "items"), &ListItem::fromJson, "items"); break;
    case 4: (void)answerRecord(answer, &ListItem::fromJson, "an item"); break;
    case 5: (void)answerArray(answerValue(answer, "stores"), &Store::fromJson, "stores"); break;
    case 6: (void)answerRecord(answer, &Store::fromJson, "a store"); break;
    case 7: (void)answerArray(answerValue(answer, "sections"), &Section::fromJson, "sections"); break;
    case 8: (void)answerRecord(answer, &Section::fromJson, "a section"); break;
    case 9: (void)answerArray(answerValue(answer, "members"), &ListMember::fromJson, "members"); break;
    case 10: (void)answerRecord(answer, &ListMember::fromJson, "a member"); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // An empty body is an answer without a value.
    std::optional<Json> answer;
    if (size > 1) {
        answer = fuzz::json(data + 1, size - 1);
        if (!answer)
            return 0;
    }
    try {
        decode(data[0], answer);
    } catch (const JsonTypeError&) {
    } catch (const FormatError&) {
    }
    return 0;
}
