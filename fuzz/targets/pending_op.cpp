// PendingOp::decode reads queued operations back from a stored snapshot. A
// damaged operation may only raise JsonTypeError or FormatError; an accepted
// one must be written back exactly as it reads.
#include "fuzz/fuzz_input.h"
#include "vantrel_pantrix/features/offline/pending_op.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<Json> value = fuzz::json(data, size);
    if (!value)
        return 0;
    const UtcTime now = UtcTime::fromMillis(1'765'000'000'000);
    try {
        const PendingOpPtr op = PendingOp::decode(*value, now);
        if (!op)
            return 0;
        const Json written = op->toJson();
        const PendingOpPtr again = PendingOp::decode(written, now);
        fuzz::check(again != nullptr, "a written operation reads back");
        fuzz::check(again->toJson() == written, "an operation survives writing and reading");
        fuzz::check(op->clone()->toJson() == written, "a copy writes the same");
    } catch (const JsonTypeError&) {
    } catch (const FormatError&) {
    }
    return 0;
}
