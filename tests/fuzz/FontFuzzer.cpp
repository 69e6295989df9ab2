// libFuzzer entry point over the font paths (built with clang when NX7_FUZZ is on).
//   build-fuzz/tests/fuzz/nx7_font_fuzzer -max_total_time=600 CORPUS_DIR
#include <cstddef>
#include <cstdint>

#include "FontFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFontInput(data, size);
    return 0;
}
