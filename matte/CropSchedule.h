// Which crop the network runs on at a network run of "Whole Body", besides the whole picture:
// the followed person whose crop is oldest (a new person first), and now and then, while fewer
// people are followed than asked for, the next window of a slow scan of the picture at a zoomed
// scale, where a still person too small for the whole-picture view shows up. One crop per run
// keeps "Whole Body" near twice the cost of "Near" however many people are followed.
#pragma once

#include "matte/CropBox.h"
#include "matte/PersonTracks.h"

#include <cstddef>
#include <vector>

namespace matte {

// The scan's windows on a picture of `width` x `height` at `aspect` (model input width /
// height): squares of about 0.4 of the smaller side stepping by half their size, rows from the
// bottom, the last window of a row or column flush with the picture's edge.
std::vector<Box> ScanWindows(float width, float height, float aspect);

struct CropChoice {
    enum class Kind { None, Person, Scan } kind = Kind::None;
    int track = -1;  // index into the tracks for Person
    Box crop;        // picture texels
};

class CropSchedule {
public:
    // While nobody is followed the scan runs at every network run, else at every this many.
    static constexpr int kScanEvery = 2;

    // The crop for network run `run` (counting up from 0) on a picture of `width` x `height`.
    CropChoice Next(long run, const std::vector<PersonTrack>& tracks, int maxPeople, float width, float height,
                    float aspect);
    void Restart() { scanIndex_ = 0; }

private:
    std::size_t scanIndex_ = 0;
};

}  // namespace matte
