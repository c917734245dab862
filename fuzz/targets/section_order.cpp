// The saved order of stores, sections and items, read from the preferences.
// Damage gives none; an accepted order must be written back unchanged.
#include "fuzz/fuzz_input.h"
#include "vantrel_pantrix/core/section_order_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const std::optional<SavedOrder> order = SectionOrderStore::decode(fuzz::text(data, size));
        if (!order)
            return 0;
        const std::optional<SavedOrder> again = SectionOrderStore::decode(SectionOrderStore::encode(*order));
        fuzz::check(again.has_value() && *again == *order, "a saved order survives writing and reading");
    } catch (...) {
        fuzz::fail("decoding a saved order threw");
    }
    return 0;
}
