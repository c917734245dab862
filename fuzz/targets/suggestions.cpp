// parseSuggestions reads the catalog file shipped with the app (and any file
// put in its place); no text may crash it.
#include "fuzz/fuzz_input.h"
#include "vantrel_pantrix/features/items/intelligence/suggestions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QList<Suggestion> catalog = parseSuggestions(fuzz::text(data, size));
    // Matching typed words against what was read must hold up as well.
    if (!catalog.isEmpty()) {
        // A name without any word to stem (only marks, say) is matched by nothing.
        if (!catalog.front().stemKey().isEmpty())
            fuzz::check(exactMatchIndex(catalog, catalog.front().name()) >= 0, "a catalog name matches itself");
        (void)buildSuggestions(catalog, {}, catalog.back().name(), {}, 10, {});
    }
    return 0;
}
