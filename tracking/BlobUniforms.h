// The followed bodies as the effect program receives them: `blobBox` and `blobInfo` (vec4
// arrays of kMaxBlobs) and `blobCount`.
#pragma once

#include <vector>

#include "tracking/BlobTrack.h"

struct BlobUniforms {
    // Per body: smoothed box x0, y0, x1, y1 in uv.
    float box[kMaxBlobs * 4] = {};
    // Per body: alpha, id, area, age in seconds.
    float info[kMaxBlobs * 4] = {};
    // Bodies sent, fading ones included (the shader skips those too faint to draw).
    int count = 0;

    // The first kMaxBlobs tracks in list order; all further entries stay zero.
    static BlobUniforms FromTracks(const std::vector<BlobTrack>& tracks);
};
