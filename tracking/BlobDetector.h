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
    void FindRuns();
    void RecordRegions();
    int Root(int run);

    int cols_ = 0;
    int rows_ = 0;
    // Per cell: on.
    std::vector<unsigned char> on_;
    // Horizontal runs of on cells in scan order, joined into regions by union-find: a region's
    // root is its first run in scan order, so roots come in the order regions are first met.
    // Kept between calls, so they stop allocating once grown to the busiest grid seen.
    struct Run {
        int row;
        int left;
        int right;
        int parent;
    };
    std::vector<Run> runs_;
    struct Region {
        int cells;
        int minCol, maxCol, minRow, maxRow;
    };
    std::vector<Region> regions_;  // per run; meaningful at roots
    std::vector<BlobDetection> detections_;
};
