// Float texels in and out of offscreen targets for the analysis-pass tests: RGBA floats, rows
// from the bottom as GL stores them. Each leaves the texture bindings as it found them.
#pragma once

#include "ffgl/gl/OffscreenTarget.h"

#include <vector>

// Uploads width x height RGBA floats (rounded to the target's format).
void UploadTexels(const ffgl::OffscreenTarget& target, const std::vector<float>& rgba);

// The target's texels as RGBA floats.
std::vector<float> DownloadTexels(const ffgl::OffscreenTarget& target);
