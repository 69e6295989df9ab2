// Texture reads a fragment program makes per pixel, counted from its text: what the
// preprocessor keeps, from main through every function it calls, a loop's reads times its
// constant trip count. Both sides of a branch count, so the figure is what a pixel reads at most.
#pragma once

#include <string>

namespace bench {

// The text after the preprocessor: comments gone, the groups of #if, #ifdef, #ifndef, #elif and
// #else that are off left out, object-like macros expanded; directives do not remain.
std::string Preprocess(const std::string& text);

// Texture reads (texture, textureLod, texelFetch and their kin) per run of main; -1 when the text
// has no main.
int TextureReadsPerPixel(const std::string& fragmentText);

}  // namespace bench
