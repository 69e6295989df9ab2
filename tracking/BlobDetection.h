// One body found in a read-back field: its box and its share of the cell grid.
#pragma once

struct BlobDetection {
    // Box in uv (0..1, origin bottom left); always at least one cell wide and high.
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    // Cells in the region divided by all cells of the grid.
    float area = 0.0f;

    float CentreX() const { return (x0 + x1) * 0.5f; }
    float CentreY() const { return (y0 + y1) * 0.5f; }
};
