// libFuzzer entry point over the logo decoder (built with clang when NX7_FUZZ is on).
//   build-fuzz/tests/fuzz/nx7_logo_fuzzer -max_total_time=600 CORPUS_DIR
#include <cstddef>
#include <cstdint>

#include "LogoFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzLogoInput(data, size);
    return 0;
}
