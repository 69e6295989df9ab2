#include "tracking/BlobDetector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "tracking/BlobTrack.h"

int BlobDetector::DetectionLimit(float maxBlobs) {
    // Limiting before the conversion keeps it defined for any host value.
    const float rounded = std::fmin(std::fmax(maxBlobs + 0.5f, 1.0f), static_cast<float>(kMaxBlobs));
    return static_cast<int>(rounded);
}

const std::vector<BlobDetection>& BlobDetector::Detect(const std::vector<float>& cellMeans, int cols, int rows,
                                                       float threshold, int limit) {
    detections_.clear();
    const bool gridComplete = cols > 0 && rows > 0 && cellMeans.size() >= static_cast<size_t>(cols) * rows;
    cols_ = gridComplete ? cols : 0;
    rows_ = gridComplete ? rows : 0;
    if (cols_ == 0 || rows_ == 0) return detections_;

    MarkOnCells(cellMeans, threshold);
    FindRuns();
    RecordRegions();
    std::stable_sort(detections_.begin(), detections_.end(),
                     [](const BlobDetection& a, const BlobDetection& b) { return a.area > b.area; });
    if (static_cast<int>(detections_.size()) > limit) detections_.resize(std::max(limit, 0));
    return detections_;
}

void BlobDetector::MarkOnCells(const std::vector<float>& cellMeans, float threshold) {
    const size_t cells = static_cast<size_t>(cols_) * rows_;
    on_.resize(cells);
    // Plain pointers: stores through the byte array could alias the vectors' own members,
    // which would keep the loop from being vectorised.
    const float* means = cellMeans.data();
    unsigned char* on = on_.data();
    for (size_t cell = 0; cell < cells; ++cell) on[cell] = means[cell] > threshold;
}

// Cuts every row into runs of on cells (most cells are off: they are skipped eight at a time)
// and joins each run to the runs of the row below that share a column with it.
void BlobDetector::FindRuns() {
    runs_.clear();
    size_t below = 0;  // first run of the row below
    for (int row = 0; row < rows_; ++row) {
        const unsigned char* line = on_.data() + static_cast<size_t>(row) * cols_;
        const size_t rowStart = runs_.size();
        size_t touching = below;
        for (int col = 0; col < cols_;) {
            uint64_t eight = 0;
            if (col + static_cast<int>(sizeof eight) <= cols_) {
                std::memcpy(&eight, line + col, sizeof eight);
                if (eight == 0) {
                    col += sizeof eight;
                    continue;
                }
            }
            if (!line[col]) {
                ++col;
                continue;
            }
            const int left = col;
            while (col < cols_ && line[col]) ++col;
            const int run = static_cast<int>(runs_.size());
            runs_.push_back({row, left, col - 1, run});
            while (touching < rowStart && runs_[touching].right < left) ++touching;
            for (size_t other = touching; other < rowStart && runs_[other].left <= col - 1; ++other) {
                const int a = Root(run), b = Root(static_cast<int>(other));
                if (a != b) runs_[std::max(a, b)].parent = std::min(a, b);
            }
        }
        below = rowStart;
    }
}

int BlobDetector::Root(int run) {
    while (runs_[run].parent != run) {
        runs_[run].parent = runs_[runs_[run].parent].parent;  // path halving
        run = runs_[run].parent;
    }
    return run;
}

// Sums every run into its region's root, then records the regions of kMinRegionCells or more
// in the order of their roots: the order in which a row-by-row scan first meets them.
void BlobDetector::RecordRegions() {
    regions_.resize(runs_.size());
    for (size_t i = 0; i < runs_.size(); ++i) {
        const Run& run = runs_[i];
        Region& region = regions_[Root(static_cast<int>(i))];
        if (static_cast<int>(i) == Root(static_cast<int>(i))) region = {0, run.left, run.right, run.row, run.row};
        region.cells += run.right - run.left + 1;
        region.minCol = std::min(region.minCol, run.left);
        region.maxCol = std::max(region.maxCol, run.right);
        region.maxRow = std::max(region.maxRow, run.row);
    }
    const float cols = static_cast<float>(cols_), rows = static_cast<float>(rows_);
    for (size_t i = 0; i < runs_.size(); ++i) {
        if (runs_[i].parent != static_cast<int>(i)) continue;
        const Region& region = regions_[i];
        if (region.cells < kMinRegionCells) continue;
        BlobDetection detection;
        detection.x0 = static_cast<float>(region.minCol) / cols;
        detection.y0 = static_cast<float>(region.minRow) / rows;
        detection.x1 = static_cast<float>(region.maxCol + 1) / cols;
        detection.y1 = static_cast<float>(region.maxRow + 1) / rows;
        detection.area = static_cast<float>(region.cells) / static_cast<float>(cols_ * rows_);
        detections_.push_back(detection);
    }
}
