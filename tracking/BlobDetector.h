// Finds bodies in a field picture read back from the GPU: connected regions of "on" cells on a
// coarse grid of 4 x 4-texel cells. Keeps its working arrays between calls so that a frame
// allocates nothing once the field size is stable.
#pragma once

#include <vector>

#include "tracking/BlobDetection.h"

class BlobDetector {
public:
    static constexpr int kCellSize = 4;
    // Smaller regions are specks of noise, not bodies.
    static constexpr int kMinRegionCells = 3;

    // How many of the largest detections the `Max_Blobs` value keeps: rounded half up,
    // limited to 1..kMaxBlobs.
    static int DetectionLimit(float maxBlobs);

    // Searches channel `channel` (0..3) of `rgba`, a width x height picture of RGBA floats with
    // rows from the bottom. A cell is on when the mean of its 16 texels is strictly above
    // `threshold`. Returns at most `limit` detections, largest area first, equal areas in scan
    // order. A picture smaller than width x height texels gives no detections.
    const std::vector<BlobDetection>& Detect(const std::vector<float>& rgba, int width, int height, int channel,
                                             float threshold, int limit);

private:
    void MarkOnCells(const std::vector<float>& rgba, int width, int channel, float threshold);
    void FindRegions();
    void GrowRegion(int startCell);

    int cols_ = 0;
    int rows_ = 0;
    // Per cell: on and not yet taken into a region. Region growth clears a cell as it takes
    // it, so one array is both the on mask and the visited mark.
    std::vector<unsigned char> open_;
    // Flat region-growth stack of seed cells; kept between calls, so it stops allocating once
    // it has grown to the largest region seen.
    struct CellPosition {
        int col;
        int row;
    };
    std::vector<CellPosition> stack_;
    std::vector<BlobDetection> detections_;
};
