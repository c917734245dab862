// ApiException::fromResponse reads the body of every failed answer. It is
// called while a failure is being reported, so it must never throw: any body
// gives an ApiException with the answer's status.
#include "fuzz/fuzz_input.h"
#include "vantrel_core/api_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int status = 400 + (data[0] | (data[1] << 8)) % 200;
    try {
        const ApiException e = ApiException::fromResponse(status, fuzz::text(data + 2, size - 2));
        fuzz::check(e.statusCode == status, "the status is kept");
    } catch (...) {
        fuzz::fail("fromResponse threw");
    }
    return 0;
}
