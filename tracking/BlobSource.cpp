/*
 * Turns the two parameter values into a field and channel by testing the rounded option in order.
 */
#include "tracking/BlobSource.h"

namespace {

constexpr int kMotion = 0;
constexpr int kBright = 1;
constexpr float kFullFrameBelow = 0.5f;

constexpr int kRed = 0;
constexpr int kAlpha = 3;

}  // namespace

BlobSource BlobSource::Choose(float blobSource, float scope) {
    // Rounds to the nearest option: 1.6 gives 2. Values above Bright are treated as Person.
    const int choice = static_cast<int>(blobSource + 0.5f);
    if (choice <= kMotion) return {BlobField::Motion, kRed};
    if (choice == kBright) return {BlobField::Mask, kAlpha};
    if (scope < kFullFrameBelow) return {BlobField::Motion, kRed};
    return {BlobField::Mask, kRed};
}
