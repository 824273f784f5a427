// libFuzzer entry point: every byte string goes through the modeline reader and
// must keep the properties of standard_checks.h; a violation aborts with a
// report.
#include "standard_checks.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string failure = fuzzcheck::CheckModeline({reinterpret_cast<const char*>(data), size});
    if (!failure.empty()) {
        std::fprintf(stderr, "modeline: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
