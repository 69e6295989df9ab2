// Texture reads a fragment program makes per pixel, counted from its text: what the
// preprocessor keeps, from main through every function it calls, a loop's reads times its
// constant trip count. Both sides of a branch count, so the figure is what a pixel reads at most.
#pragma once

#include <functional>
#include <string>

namespace bench {

// The text after the preprocessor: comments gone, the groups of #if, #ifdef, #ifndef, #elif and
// #else that are off left out, object-like macros expanded; directives do not remain.
std::string Preprocess(const std::string& text);

// The value of a loop bound that is not a literal (a uniform such as "uIn.z", as written without
// spaces) at the draw being counted; -1 when it is not known.
using LoopBound = std::function<long(const std::string& expression)>;

// Texture reads (texture, textureLod, texelFetch and their kin) per run of main; -1 when the text
// has no main. A loop whose bound is neither a literal nor known to `bound` counts once.
int TextureReadsPerPixel(const std::string& fragmentText, const LoopBound& bound = {});

}  // namespace bench
