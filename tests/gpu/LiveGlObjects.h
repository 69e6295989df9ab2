// Counts the GL objects alive in the current context by probing names, so tests can show that a
// run leaves behind no more textures, framebuffers, programs, shaders, buffers or vertex arrays
// than it found.
#pragma once

#include <string>
#include <vector>

namespace glcount {

// Live objects by kind: textures, framebuffers, programs, shaders, buffers, vertex arrays.
// Probes every name up to beyond the highest one the context hands out at the moment.
std::vector<int> LiveGlObjects();

// "textures 3 -> 5, buffers 1 -> 0", empty when the counts match.
std::string CountDifference(const std::vector<int>& before, const std::vector<int>& after);

}  // namespace glcount
