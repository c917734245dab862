// The records' fromJson: every record the service or a stored snapshot holds.
// The first byte picks the record; the rest is JSON. A decoder may refuse a
// value only with JsonTypeError or FormatError, and what it accepts must
// survive toJson and fromJson unchanged.
#include "fuzz/fuzz_input.h"
#include "vantrel_pantrix/features/lists/models.h"

namespace {

template <typename T>
void roundTrip(const Json& value)
{
    const T record = T::fromJson(value);
    const T again = T::fromJson(record.toJson());
    fuzz::check(again == record, "a record survives toJson and fromJson");
}

void decode(std::uint8_t kind, const Json& value)
{
    switch (kind % 6) {
    case 0: roundTrip<ShoppingList>(value); break;
    case 1: roundTrip<ListItem>(value); break;
    case 2: roundTrip<Store>(value); break;
    case 3: roundTrip<Section>(value); break;
    case 4: (void)ListMember::fromJson(value); break;
    case 5: {
        const std::optional<ItemPlacement> placement = ItemPlacement::fromJson(value);
        if (placement)
            fuzz::check(ItemPlacement::fromJson(placement->toJson()) == placement, "a placement survives toJson");
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::optional<Json> value = fuzz::json(data + 1, size - 1);
    if (!value)
        return 0;
    try {
        decode(data[0], *value);
    } catch (const JsonTypeError&) {
    } catch (const FormatError&) {
    }
    return 0;
}
