// One fuzz input through the logo decoder: format detection, the size check before decoding,
// decoding and the reduction. Shared by the libFuzzer target and the seeded mutation run.
#pragma once

#include <cstddef>
#include <cstdint>

// True when the input decoded; a decoded picture that breaks the texture's invariants (side
// 1..2048, one RGBA texel per pixel, alpha at least every colour channel) aborts.
bool FuzzLogoInput(const uint8_t* data, size_t size);
