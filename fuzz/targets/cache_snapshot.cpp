// CacheSnapshot::decode reads the stored offline copy at every start. The
// store drops a snapshot that raises JsonTypeError, FormatError or a JSON
// error; anything else would take the app down. An accepted snapshot must be
// written back so that it reads the same.
#include "fuzz/fuzz_input.h"
#include "vantrel_pantrix/features/offline/cache_snapshot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const UtcTime now = UtcTime::fromMillis(1'765'000'000'000);
    try {
        const CacheSnapshot snapshot = CacheSnapshot::decode(fuzz::text(data, size), now);
        const QString written = snapshot.encode();
        const CacheSnapshot again = CacheSnapshot::decode(written, now);
        fuzz::check(again.encode() == written, "a snapshot survives writing and reading");
    } catch (const JsonTypeError&) {
    } catch (const FormatError&) {
    } catch (const Json::exception&) {
    }
    return 0;
}
