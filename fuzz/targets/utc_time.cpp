// UtcTime::parseIso reads times from the service and from stored snapshots.
// Whatever it accepts must print back to a text that reads as the same instant.
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = fuzz::text(data, size);
    const std::optional<UtcTime> time = UtcTime::parseIso(input);
    if (!time)
        return 0;
    const QString printed = time->toIso();
    const std::optional<UtcTime> again = UtcTime::parseIso(printed);
    fuzz::check(again.has_value(), "a parsed time prints as a text that parses");
    fuzz::check(*again == *time, "a parsed time survives printing and parsing");
    fuzz::check(again->toIso() == printed, "printing a time is stable");
    return 0;
}
