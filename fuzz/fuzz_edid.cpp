// libFuzzer entry point: every byte string goes through the EDID reader and
// must keep the properties of standard_checks.h; a violation aborts with a
// report.
#include "standard_checks.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string failure = fuzzcheck::CheckEdid({data, size});
    if (!failure.empty()) {
        std::fprintf(stderr, "edid: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
