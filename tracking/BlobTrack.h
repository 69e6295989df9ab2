// One body followed from frame to frame, as the effect shader sees it.
#pragma once

// Most bodies followed at once, and the length of the shader's body arrays (MAXB).
constexpr int kMaxBlobs = 16;

struct BlobTrack {
    // Smoothed box in uv (x0, y0, x1, y1): what is drawn.
    float box[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Box of the detection last matched: where the smoothed box is heading.
    float target[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Fade 0..1.
    float alpha = 0.0f;
    // Area of the detection last matched.
    float area = 0.0f;
    // Seconds since the body was first seen, counted per tracking step.
    float age = 0.0f;
    // Unique for the life of the tracker; never reused.
    int id = 0;
    // Tracking steps since the body was last matched.
    int missed = 0;

    float TargetCentreX() const { return (target[0] + target[2]) * 0.5f; }
    float TargetCentreY() const { return (target[1] + target[3]) * 0.5f; }
};
