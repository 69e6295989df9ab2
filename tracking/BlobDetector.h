// Finds bodies in a field read back from the GPU as its grid of 4 x 4-texel cell means
// (CellMeansPass): connected regions of "on" cells. Keeps its working arrays between calls so
// that a frame allocates nothing once the field size is stable.
#pragma once

#include <vector>

#include "tracking/BlobDetection.h"

class BlobDetector {
public:
    // Smaller regions are specks of noise, not bodies.
    static constexpr int kMinRegionCells = 3;

    // How many of the largest detections the `Max_Blobs` value keeps: rounded half up,
    // limited to 1..kMaxBlobs.
    static int DetectionLimit(float maxBlobs);

    // Searches `cellMeans`, a cols x rows grid of cell means with rows from the bottom. A cell
    // is on when its mean is strictly above `threshold`. Returns at most `limit` detections,
    // largest area first, equal areas in scan order. A grid smaller than cols x rows gives no
    // detections.
    const std::vector<BlobDetection>& Detect(const std::vector<float>& cellMeans, int cols, int rows, float threshold,
                                             int limit);

private:
    void MarkOnCells(const std::vector<float>& cellMeans, float threshold);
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
