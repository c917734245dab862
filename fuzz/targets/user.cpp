// The signed-in user's record, read from the service and from the local cache.
#include "fuzz/fuzz_input.h"
#include "vantrel_auth/user.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<Json> value = fuzz::json(data, size);
    if (!value)
        return 0;
    try {
        const User user = User::fromJson(*value);
        fuzz::check(User::fromJson(user.toJson()) == user, "a user survives toJson and fromJson");
    } catch (const JsonTypeError&) {
    } catch (const FormatError&) {
    }
    return 0;
}
