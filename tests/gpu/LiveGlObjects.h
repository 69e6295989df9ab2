// GL objects alive in the current context, for tests that check what a plugin leaves behind.
#pragma once

#include "ffgl/gl/Gl.h"

#include <string>
#include <vector>

// Live names by kind: textures, framebuffers, programs, shaders, buffers, vertex arrays,
// queries. Probes every name up to well beyond the highest one the context hands out now (a
// long run keeps raising it). A context must be current; the GL entry points are loaded on
// first use (a test may count before any plugin has loaded them).
std::vector<int> LiveGlObjects();

inline int LiveQueries() { return LiveGlObjects()[6]; }

// "textures 3 -> 5, buffers 1 -> 0", empty when the counts match.
std::string CountDifference(const std::vector<int>& before, const std::vector<int>& after);
