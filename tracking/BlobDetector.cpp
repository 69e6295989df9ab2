#include "tracking/BlobDetector.h"

#include <algorithm>
#include <cmath>

#include "tracking/BlobTrack.h"

namespace {

constexpr int kTexelsPerCell = BlobDetector::kCellSize * BlobDetector::kCellSize;
constexpr float kCellMeanScale = 1.0f / kTexelsPerCell;

// Sum of one channel over a cell's 4 x 4 texels, `texel` pointing at its bottom-left one. Summed
// as a tree rather than one running total so the additions do not wait on each other.
inline float CellSum(const float* texel, size_t rowFloats) {
    float rowSums[BlobDetector::kCellSize];
    for (int y = 0; y < BlobDetector::kCellSize; ++y, texel += rowFloats)
        rowSums[y] = (texel[0] + texel[4]) + (texel[8] + texel[12]);
    return (rowSums[0] + rowSums[1]) + (rowSums[2] + rowSums[3]);
}

}  // namespace

int BlobDetector::DetectionLimit(float maxBlobs) {
    // Limiting before the conversion keeps it defined for any host value.
    const float rounded = std::fmin(std::fmax(maxBlobs + 0.5f, 1.0f), static_cast<float>(kMaxBlobs));
    return static_cast<int>(rounded);
}

const std::vector<BlobDetection>& BlobDetector::Detect(const std::vector<float>& rgba, int width, int height,
                                                       int channel, float threshold, int limit) {
    detections_.clear();
    const bool pictureComplete = width > 0 && height > 0 && rgba.size() >= static_cast<size_t>(width) * height * 4;
    cols_ = pictureComplete ? width / kCellSize : 0;
    rows_ = pictureComplete ? height / kCellSize : 0;
    if (cols_ == 0 || rows_ == 0) return detections_;

    MarkOnCells(rgba, width, channel, threshold);
    FindRegions();
    std::stable_sort(detections_.begin(), detections_.end(),
                     [](const BlobDetection& a, const BlobDetection& b) { return a.area > b.area; });
    if (static_cast<int>(detections_.size()) > limit) detections_.resize(std::max(limit, 0));
    return detections_;
}

void BlobDetector::MarkOnCells(const std::vector<float>& rgba, int width, int channel, float threshold) {
    open_.resize(static_cast<size_t>(cols_) * rows_);
    const size_t rowFloats = static_cast<size_t>(width) * 4;
    // One cell row at a time, its four texel rows read side by side: the picture is streamed
    // once and no per-cell sums go through memory.
    for (int row = 0; row < rows_; ++row) {
        const float* bottom = rgba.data() + row * kCellSize * rowFloats + channel;
        unsigned char* on = open_.data() + static_cast<size_t>(row) * cols_;
        for (int col = 0; col < cols_; ++col)
            on[col] = CellSum(bottom + col * kCellSize * 4, rowFloats) * kCellMeanScale > threshold;
    }
}

void BlobDetector::FindRegions() {
    const int cellCount = cols_ * rows_;
    for (int cell = 0; cell < cellCount; ++cell) {
        if (open_[cell]) GrowRegion(cell);
    }
}

// Grows the region around `startCell` over its 4-connected on cells and records it when it is
// large enough. The stack holds seeds: a popped seed takes the whole horizontal run of open
// cells through it at once, then pushes one seed per open run touching it in the rows below
// and above. A seed may be taken by another run before it is popped; it is then skipped.
void BlobDetector::GrowRegion(int startCell) {
    const int cols = cols_, rows = rows_;
    unsigned char* open = open_.data();
    stack_.clear();
    stack_.push_back({startCell % cols, startCell / cols});
    // Pushes the first cell of every open run of `line` (row `row`) that overlaps [left, right].
    auto pushRuns = [&](const unsigned char* line, int row, int left, int right) {
        for (int col = left; col <= right; ++col) {
            if (line[col] && (col == left || !line[col - 1])) stack_.push_back({col, row});
        }
    };

    int cells = 0;
    int minCol = cols, maxCol = -1, minRow = rows, maxRow = -1;
    while (!stack_.empty()) {
        const auto [seed, row] = stack_.back();
        stack_.pop_back();
        unsigned char* line = open + static_cast<size_t>(row) * cols;
        if (!line[seed]) continue;
        int left = seed, right = seed;
        line[seed] = 0;
        while (left > 0 && line[left - 1]) line[--left] = 0;
        while (right + 1 < cols && line[right + 1]) line[++right] = 0;
        cells += right - left + 1;
        minCol = std::min(minCol, left);
        maxCol = std::max(maxCol, right);
        minRow = std::min(minRow, row);
        maxRow = std::max(maxRow, row);
        if (row > 0) pushRuns(line - cols, row - 1, left, right);
        if (row + 1 < rows) pushRuns(line + cols, row + 1, left, right);
    }
    if (cells < kMinRegionCells) return;

    BlobDetection detection;
    detection.x0 = static_cast<float>(minCol) / cols;
    detection.y0 = static_cast<float>(minRow) / rows;
    detection.x1 = static_cast<float>(maxCol + 1) / cols;
    detection.y1 = static_cast<float>(maxRow + 1) / rows;
    detection.area = static_cast<float>(cells) / static_cast<float>(cols * rows);
    detections_.push_back(detection);
}
