// libFuzzer harness (built by scripts/fuzz.sh).
#include <cstddef>
#include <cstdint>

#include "engine/resources/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::xmlGetter(data, size);
    return 0;
}
