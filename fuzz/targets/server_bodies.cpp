// The list service's request bodies and path values. Every refusal must be
// the service's 400 ApiError; nothing else may escape a handler.
#include "server/api_error.h"
#include "server/validation.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using pantrix::server::ApiError;
using pantrix::server::BodyReader;

// Runs one read and swallows an ApiError, the permitted refusal. Another standard exception is
// printed and aborts the run, so the fuzzer keeps the input; a thrown value of some other type is
// not caught here and ends the process as well.
template <typename Read>
void refusedOnlyAsApiError(Read read)
{
    try {
        read();
    } catch (const ApiError&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "escaped: %s\n", e.what());
        std::abort();
    }
}

void readEveryField(const BodyReader& body)
{
    for (const char* key : {"name", "notes", "checked", "version", "clientId", "storeId", "sectionId", "listId",
                            "targetListId", "email", "password", "displayName", "placement"}) {
        (void)body.has(key);
        // Each read has its own wrapper, so a refusal by one reader does not skip the readers and
        // keys after it. Every key goes through every reader, whatever type its name suggests.
        refusedOnlyAsApiError([&] { (void)body.requireString(key); });
        refusedOnlyAsApiError([&] { (void)body.requireName(key); });
        refusedOnlyAsApiError([&] { (void)body.requireInteger(key); });
        refusedOnlyAsApiError([&] { (void)body.optionalBool(key); });
        refusedOnlyAsApiError([&] { (void)body.optionalText(key); });
        refusedOnlyAsApiError([&] { (void)body.nullableString(key); });
    }
    // The outer wrapper takes a refusal of the placement itself; the inner ones let sectionId be
    // read even when storeId was refused.
    refusedOnlyAsApiError([&] {
        if (const auto placement = body.optionalObject("placement")) {
            refusedOnlyAsApiError([&] { (void)placement->nullableString("storeId"); });
            refusedOnlyAsApiError([&] { (void)placement->nullableString("sectionId"); });
        }
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The reader is built inside the wrapper, so a refusal while constructing it counts as
    // permitted and only skips the field reads.
    refusedOnlyAsApiError([&] { readEveryField(BodyReader(text)); });
    refusedOnlyAsApiError([&] { (void)pantrix::server::validName(text); });
    refusedOnlyAsApiError([&] { (void)pantrix::server::normalizedNotes(text); });
    refusedOnlyAsApiError([&] { (void)pantrix::server::parseId(text); });
    refusedOnlyAsApiError([&] { (void)pantrix::server::parseVersionParameter(text, true); });
    return 0;
}
