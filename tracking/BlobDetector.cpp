#include "tracking/BlobDetector.h"

#include <algorithm>
#include <cmath>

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
    FindRegions();
    std::stable_sort(detections_.begin(), detections_.end(),
                     [](const BlobDetection& a, const BlobDetection& b) { return a.area > b.area; });
    if (static_cast<int>(detections_.size()) > limit) detections_.resize(std::max(limit, 0));
    return detections_;
}

void BlobDetector::MarkOnCells(const std::vector<float>& cellMeans, float threshold) {
    const size_t cells = static_cast<size_t>(cols_) * rows_;
    open_.resize(cells);
    for (size_t cell = 0; cell < cells; ++cell) open_[cell] = cellMeans[cell] > threshold;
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
