/*
 * Checks the blob detector on small painted fields whose boxes and areas can be worked out by
 * hand, and on random fields against a simple labelling of the same cells. A picture is painted in
 * texels, CellMeansOf reduces one channel to the means of 4 x 4 texel cells, and the detector
 * turns the cells above a threshold into bodies sorted by area. Boxes and areas are fractions of
 * the cell grid, not of the texels, with y counted from the bottom. Detect starts from a fresh
 * detector, while DetectWith lets a test keep one across several fields.
 */
#include "tracking/BlobDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "CellMeansReference.h"
#include "tracking/BlobTrack.h"

namespace {

// A field (RGBA floats, rows from the bottom) painted texel by texel or cell by cell; the
// detector sees its cell grid as the GPU reduces it (CellMeansOf is held to the GPU pass).
class FieldPicture {
public:
    // Every channel starts at 0, so a cell that is not painted stays off at any threshold of 0 or
    // more.
    FieldPicture(int width, int height) : width_(width), height_(height), rgba_(width * height * 4, 0.0f) {}

    // Texels lie row after row with four floats each; x, y and channel are not checked and must
    // lie inside the picture.
    void SetTexel(int x, int y, float value, int channel = 0) {
        rgba_[(static_cast<size_t>(y) * width_ + x) * 4 + channel] = value;
    }

    // Fills all 16 texels of the cell, so its mean is the value itself and a test can think in
    // cells. The cell must lie wholly inside the picture.
    void SetCell(int col, int row, float value = 1.0f, int channel = 0) {
        for (int y = row * 4; y < row * 4 + 4; ++y)
            for (int x = col * 4; x < col * 4 + 4; ++x) SetTexel(x, y, value, channel);
    }

    // A solid block of cells, columns [col0, col1] and rows [row0, row1].
    void SetBlock(int col0, int row0, int col1, int row1) {
        for (int r = row0; r <= row1; ++r)
            for (int c = col0; c <= col1; ++c) SetCell(c, r);
    }

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<float>& rgba() const { return rgba_; }

private:
    int width_;
    int height_;
    std::vector<float> rgba_;
};

// Hands on the detector's own reference, so the result is to be read while that detector lives and
// before it searches again.
const std::vector<BlobDetection>& DetectWith(BlobDetector& detector, const FieldPicture& picture,
                                             float threshold = 0.5f, int limit = kMaxBlobs, int channel = 0) {
    const CellGrid cells = CellMeansOf(picture.rgba(), picture.width(), picture.height(), channel);
    return detector.Detect(cells.means, cells.cols, cells.rows, threshold, limit);
}

// Returns a copy, because the detector behind the reference ends with this call.
std::vector<BlobDetection> Detect(const FieldPicture& picture, float threshold = 0.5f, int limit = kMaxBlobs,
                                  int channel = 0) {
    BlobDetector detector;
    return DetectWith(detector, picture, threshold, limit, channel);
}

// Compares within a few float steps, since fractions such as 0.3 have no exact float value.
void ExpectDetection(const BlobDetection& actual, const BlobDetection& expected) {
    EXPECT_FLOAT_EQ(actual.x0, expected.x0);
    EXPECT_FLOAT_EQ(actual.y0, expected.y0);
    EXPECT_FLOAT_EQ(actual.x1, expected.x1);
    EXPECT_FLOAT_EQ(actual.y1, expected.y1);
    EXPECT_FLOAT_EQ(actual.area, expected.area);
}

// The L covers columns 1 to 2 and rows 1 to 2 of 10, and the far edges lie one past the last cell:
// 1/10 to 3/10. The area counts the 3 cells that are on, not the 4 in the box. The pair falls
// short of the three cells a body needs.
TEST(BlobDetector, ThreeConnectedCellsMakeABodyTwoDoNot) {
    FieldPicture picture(40, 40);  // 10 x 10 cells
    picture.SetCell(1, 1);         // an L of three cells
    picture.SetCell(2, 1);
    picture.SetCell(2, 2);
    picture.SetCell(6, 6);  // a pair
    picture.SetCell(7, 6);

    const auto detections = Detect(picture);
    ASSERT_EQ(detections.size(), 1u);
    ExpectDetection(detections[0], {0.1f, 0.1f, 0.3f, 0.3f, 3.0f / 100.0f});
}

// Three cells would be enough for a body if corners joined them, so an empty result shows that
// only shared edges connect.
TEST(BlobDetector, DiagonalCellsAreNotConnected) {
    FieldPicture picture(40, 40);
    picture.SetCell(1, 1);
    picture.SetCell(2, 2);
    picture.SetCell(3, 3);
    EXPECT_TRUE(Detect(picture).empty());
}

TEST(BlobDetector, CellIsOnOnlyWhenItsMeanIsStrictlyAboveThreshold) {
    struct Case {
        float texelValue;
        int litTexels;  // of the 16, the rest are 0
        float threshold;
        bool on;
    };
    const Case cases[] = {
        {0.5f, 16, 0.5f, false},  // mean equals the threshold
        {1.0f, 8, 0.5f, false},   // half lit: mean 0.5 again
        {1.0f, 9, 0.5f, true},    // mean 0.5625
        {1.0f, 8, 0.49f, true},  {0.25f, 16, 0.2f, true},
    };
    for (const Case& c : cases) {
        FieldPicture picture(16, 16);  // 4 x 4 cells, a row of three to be detected
        // Lights the first litTexels texels of cells 0 to 2 in cell row 1, filling each from its
        // lowest texel row. With 9 lit, two texel rows are full and one texel lies in the third,
        // for a mean of 9 / 16 = 0.5625. All three cells get the same mean, so they turn on
        // together or not at all.
        for (int col = 0; col < 3; ++col)
            for (int t = 0; t < c.litTexels; ++t) picture.SetTexel(col * 4 + t % 4, 4 + t / 4, c.texelValue);
        EXPECT_EQ(Detect(picture, c.threshold).size(), c.on ? 1u : 0u)
            << c.litTexels << " texels of " << c.texelValue << " at threshold " << c.threshold;
    }
}

TEST(BlobDetector, SearchesOnlyTheRequestedChannel) {
    FieldPicture picture(40, 40);
    for (int col = 0; col < 3; ++col) picture.SetCell(col, 0, 1.0f, 3);
    EXPECT_TRUE(Detect(picture, 0.5f, kMaxBlobs, 0).empty());
    EXPECT_EQ(Detect(picture, 0.5f, kMaxBlobs, 3).size(), 1u);
}

// The grid has different counts of columns and rows, so mixed-up axes would show: columns 2 to 4
// of 10 give 0.2 to 0.5, rows 1 to 3 of 5 give 0.2 to 0.8.
TEST(BlobDetector, BoxSpansTheRegionInCellsWithYUp) {
    FieldPicture picture(40, 20);  // 10 x 5 cells
    picture.SetBlock(2, 1, 4, 3);
    const auto detections = Detect(picture);
    ASSERT_EQ(detections.size(), 1u);
    ExpectDetection(detections[0], {0.2f, 0.2f, 0.5f, 0.8f, 9.0f / 50.0f});
}

TEST(BlobDetector, ThinRegionsStillHaveBoxesOfAtLeastOneCell) {
    FieldPicture picture(40, 40);
    picture.SetBlock(0, 0, 0, 2);  // one column wide, at the left and bottom edges
    picture.SetBlock(5, 9, 7, 9);  // one row high, at the top edge
    const auto detections = Detect(picture);
    ASSERT_EQ(detections.size(), 2u);
    for (const BlobDetection& d : detections) {
        // The small allowance covers rounding, as the difference of two float edges can come out
        // just under 0.1.
        EXPECT_GE(d.x1 - d.x0, 0.1f - 1e-6f);
        EXPECT_GE(d.y1 - d.y0, 0.1f - 1e-6f);
        EXPECT_GE(d.x0, 0.0f);
        EXPECT_GE(d.y0, 0.0f);
        EXPECT_LE(d.x1, 1.0f);
        EXPECT_LE(d.y1, 1.0f);
    }
}

TEST(BlobDetector, WindingRegionIsOneBody) {
    // A U shape: its arms only meet through the bottom row, reached late by the growth.
    FieldPicture picture(40, 40);
    picture.SetBlock(1, 1, 1, 8);
    picture.SetBlock(8, 1, 8, 8);
    picture.SetBlock(1, 1, 8, 1);
    const auto detections = Detect(picture);
    ASSERT_EQ(detections.size(), 1u);
    // The arms have 8 cells each, corners included, and the bottom row adds the 6 between them.
    EXPECT_FLOAT_EQ(detections[0].area, (8 + 8 + 6) / 100.0f);
    EXPECT_FLOAT_EQ(detections[0].x1, 0.9f);
    EXPECT_FLOAT_EQ(detections[0].y1, 0.9f);
}

// 270 / 4 leaves 67 whole rows and 2 texel rows over. The box still reaches 1.0 because it is
// measured against the 67 cell rows, not the 270 texel rows.
TEST(BlobDetector, FullFieldOfOnCellsIsOneBodyCoveringEverything) {
    FieldPicture picture(480, 270);  // 120 x 67 cells; the top two texel rows are left over
    picture.SetBlock(0, 0, 119, 66);
    const auto detections = Detect(picture);
    ASSERT_EQ(detections.size(), 1u);
    ExpectDetection(detections[0], {0.0f, 0.0f, 1.0f, 1.0f, 1.0f});
}

// Lights only the 3 columns and 2 rows left over at the right and top. Counted as partial cells
// they would form strips long enough for a body, so an empty result means they were dropped.
TEST(BlobDetector, TexelsBeyondTheLastWholeCellAreIgnored) {
    FieldPicture picture(43, 18);  // 10 x 4 cells
    for (int y = 0; y < 18; ++y)
        for (int x = 40; x < 43; ++x) picture.SetTexel(x, y, 1.0f);
    for (int y = 16; y < 18; ++y)
        for (int x = 0; x < 43; ++x) picture.SetTexel(x, y, 1.0f);
    EXPECT_TRUE(Detect(picture).empty());
}

// Each size has a side shorter than 4 texels. The threshold of 0 would let any lit cell through,
// so nothing but the lack of cells can empty the result.
TEST(BlobDetector, FieldsWithoutAWholeCellGiveNothing) {
    const int sizes[][2] = {{3, 40}, {40, 3}, {0, 0}};
    for (const auto& size : sizes) {
        FieldPicture picture(size[0], size[1]);
        for (int y = 0; y < size[1]; ++y)
            for (int x = 0; x < size[0]; ++x) picture.SetTexel(x, y, 1.0f);
        EXPECT_TRUE(Detect(picture, 0.0f).empty()) << size[0] << " x " << size[1];
    }
}

TEST(BlobDetector, GridShorterThanItsSizeGivesNothing) {
    const std::vector<float> means(10 * 10, 1.0f);
    BlobDetector detector;
    // 10 x 11 cells need 110 means and only 100 are there, so the detector must return nothing
    // instead of reading past the end. The same means fit 10 x 10.
    EXPECT_TRUE(detector.Detect(means, 10, 11, 0.5f, kMaxBlobs).empty());
    EXPECT_EQ(detector.Detect(means, 10, 10, 0.5f, kMaxBlobs).size(), 1u);
}

// The two bodies of 3 cells tie on area, so they are told apart by their lower edges: row 0 gives
// 0 and row 10 of 20 gives 0.5.
TEST(BlobDetector, SortsLargestFirstAndKeepsScanOrderForEqualAreas) {
    FieldPicture picture(80, 80);      // 20 x 20 cells
    picture.SetBlock(0, 0, 2, 0);      // 3 cells, scanned first
    picture.SetBlock(10, 2, 13, 2);    // 4 cells
    picture.SetBlock(0, 10, 2, 10);    // 3 cells, scanned later
    picture.SetBlock(10, 15, 14, 15);  // 5 cells
    const auto detections = Detect(picture);
    ASSERT_EQ(detections.size(), 4u);
    EXPECT_FLOAT_EQ(detections[0].area, 5.0f / 400.0f);
    EXPECT_FLOAT_EQ(detections[1].area, 4.0f / 400.0f);
    EXPECT_FLOAT_EQ(detections[2].y0, 0.0f);
    EXPECT_FLOAT_EQ(detections[3].y0, 0.5f);
}

TEST(BlobDetector, KeepsOnlyTheLargestUpToTheLimit) {
    // 20 bodies of 3..22 cells, one per cell row, smallest at the bottom.
    FieldPicture picture(100, 160);  // 25 x 40 cells
    // Body i has 3 + i cells on row 2 * i, and the empty row between keeps neighbours apart. The
    // limit of 16 keeps the bodies of 22 down to 7 cells, though the scan meets the smallest
    // first.
    for (int i = 0; i < 20; ++i) picture.SetBlock(0, i * 2, 2 + i, i * 2);
    const auto detections = Detect(picture, 0.5f, BlobDetector::DetectionLimit(16.0f));
    ASSERT_EQ(detections.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(detections[i].area, (22 - i) / 1000.0f) << i;
    EXPECT_EQ(Detect(picture, 0.5f, 1).size(), 1u);
}

// Rounding comes together with the clamp: 8.49 gives 8 and 8.5 gives 9, while -3 is raised to 1
// and 20 is lowered to 16.
TEST(BlobDetector, MaxBlobsRoundsHalfUpWithinOneToSixteen) {
    const struct {
        float maxBlobs;
        int limit;
    } cases[] = {{-3.0f, 1}, {0.0f, 1},  {0.4f, 1}, {1.0f, 1},   {1.49f, 1},  {1.5f, 2},
                 {8.0f, 8},  {8.49f, 8}, {8.5f, 9}, {16.0f, 16}, {16.4f, 16}, {20.0f, 16}};
    for (const auto& c : cases) EXPECT_EQ(BlobDetector::DetectionLimit(c.maxBlobs), c.limit) << c.maxBlobs;
}

// The small field has 4 x 3 cells against 20 x 20 before it, so anything kept from the large
// search would spoil its box or area. Going back to the large field checks growth as well.
TEST(BlobDetector, ReusedAcrossFieldSizes) {
    BlobDetector detector;
    FieldPicture large(80, 80);
    large.SetBlock(0, 0, 19, 19);
    FieldPicture small(16, 12);
    small.SetBlock(1, 1, 3, 1);
    EXPECT_EQ(DetectWith(detector, large).size(), 1u);
    // A reference into the detector's result, so it is read in full before the next search below.
    const auto& detections = DetectWith(detector, small);
    ASSERT_EQ(detections.size(), 1u);
    EXPECT_FLOAT_EQ(detections[0].x0, 0.25f);
    EXPECT_FLOAT_EQ(detections[0].area, 3.0f / 12.0f);
    EXPECT_EQ(DetectWith(detector, large).size(), 1u);
}

// Regions found by a plain breadth-first labelling of the on cells, in scan order, sorted and
// cut like the detector's output: the reference for fields too tangled to check by hand.
std::vector<BlobDetection> ReferenceRegions(const std::vector<std::vector<bool>>& on, int limit) {
    // Takes the column count from the first row, so the grid needs at least one row and rows of
    // equal length.
    const int rows = static_cast<int>(on.size()), cols = static_cast<int>(on[0].size());
    std::vector<std::vector<bool>> seen(rows, std::vector<bool>(cols, false));
    std::vector<BlobDetection> regions;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            if (!on[row][col] || seen[row][col]) continue;
            int cells = 0, minCol = col, maxCol = col, minRow = row, maxRow = row;
            std::deque<std::pair<int, int>> queue{{col, row}};
            // Cells are marked when queued, not when taken out. In a 2 x 2 block the far corner is
            // reached from two neighbours and would otherwise be queued and counted twice.
            seen[row][col] = true;
            while (!queue.empty()) {
                // Copied, not referenced, because pop_front destroys the element.
                const auto [c, r] = queue.front();
                queue.pop_front();
                ++cells;
                minCol = std::min(minCol, c), maxCol = std::max(maxCol, c);
                minRow = std::min(minRow, r), maxRow = std::max(maxRow, r);
                const int next[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
                for (const auto& [nc, nr] : next) {
                    // The range tests come first, so on and seen are never indexed outside the
                    // grid.
                    if (nc < 0 || nc >= cols || nr < 0 || nr >= rows || !on[nr][nc] || seen[nr][nc]) continue;
                    seen[nr][nc] = true;
                    queue.push_back({nc, nr});
                }
            }
            if (cells < 3) continue;
            // The tests compare these values exactly, so each must stay one float division of
            // whole cell counts. The + 1 puts the far edge past the last cell, so a single column
            // still has width.
            regions.push_back({float(minCol) / cols, float(minRow) / rows, float(maxCol + 1) / cols,
                               float(maxRow + 1) / rows, float(cells) / float(cols * rows)});
        }
    // The sort has to be stable: regions of equal area stay in the order the scan found their
    // first cells, and the comparison goes index by index.
    std::stable_sort(regions.begin(), regions.end(),
                     [](const BlobDetection& a, const BlobDetection& b) { return a.area > b.area; });
    if (static_cast<int>(regions.size()) > limit) regions.resize(limit);
    return regions;
}

TEST(BlobDetector, AgreesWithAPlainLabellingOnRandomFields) {
    // The fixed seed repeats the same sequence of draws on each run, so a failing field can be met
    // again.
    std::mt19937 random(20261213u);
    // Shared by all the fields, whose grids go from 12 x 8 to 39 x 26 and back for the next
    // density, so leftovers from an earlier search would show too.
    BlobDetector detector;
    for (const float density : {0.3f, 0.5f, 0.6f, 0.75f}) {
        for (int field = 0; field < 10; ++field) {
            const int cols = 12 + field * 3, rows = 8 + field * 2;
            std::bernoulli_distribution lit(density);
            std::vector<std::vector<bool>> on(rows, std::vector<bool>(cols));
            FieldPicture picture(cols * 4, rows * 4);
            for (int row = 0; row < rows; ++row)
                for (int col = 0; col < cols; ++col)
                    if ((on[row][col] = lit(random))) picture.SetCell(col, row);

            SCOPED_TRACE("density " + std::to_string(density) + ", field " + std::to_string(field));
            const auto expected = ReferenceRegions(on, kMaxBlobs);
            const auto& found = DetectWith(detector, picture);
            // Stops the test on a different count, since the loop below indexes both lists by the
            // same i.
            ASSERT_EQ(found.size(), expected.size());
            for (size_t i = 0; i < found.size(); ++i) {
                EXPECT_EQ(found[i].x0, expected[i].x0) << "#" << i;
                EXPECT_EQ(found[i].y0, expected[i].y0) << "#" << i;
                EXPECT_EQ(found[i].x1, expected[i].x1) << "#" << i;
                EXPECT_EQ(found[i].y1, expected[i].y1) << "#" << i;
                EXPECT_EQ(found[i].area, expected[i].area) << "#" << i;
            }
        }
    }
}

}  // namespace
