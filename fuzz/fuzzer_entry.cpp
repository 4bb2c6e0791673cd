// The entry libFuzzer calls, for one fuzzer: QUENTARO_FUZZ_TARGET names the
// check it runs, one of those in fuzz_targets.h.
#include <cstddef>
#include <cstdint>

#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return QUENTARO_FUZZ_TARGET(data, size);
}
