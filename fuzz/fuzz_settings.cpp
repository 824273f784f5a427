// libFuzzer entry point: every byte string goes through the settings parser
// with an explicit length (no terminating NUL is assumed), and must keep the
// properties of settings_roundtrip.h; a violation aborts with a report.
#include "settings_roundtrip.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string failure = fuzzcheck::CheckRoundTrip(text);
    if (!failure.empty()) {
        std::fprintf(stderr, "settings round trip: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
