// Follows bodies from frame to frame: matches each step's detections to the bodies already
// followed, starts new ones, smooths their boxes, fades them in and out and drops the gone.
// Runs once per frame whether or not a new detection list arrived, so smoothing and fading
// keep frame rate whatever the read-back latency.
#pragma once

#include <vector>

#include "tracking/BlobDetection.h"
#include "tracking/BlobTrack.h"

class BlobTracker {
public:
    // A detection farther than this (uv, centre to centre) from a body is a different body.
    static constexpr float kMatchDistance = 0.12f;
    // Unmatched steps a body is kept at full strength before it starts to fade.
    static constexpr int kMissedBeforeFade = 3;
    static constexpr float kFadeRate = 0.2f;
    // A fading body below this alpha is dropped.
    static constexpr float kRemoveAlpha = 0.02f;
    // Age counts steps at the nominal frame rate.
    static constexpr float kStepSeconds = 1.0f / 60.0f;

    // Share of the remaining way a box moves per step: 0.7 at `Blob_Smooth` 0 (and below, and
    // NaN), 0.08 at 1 (and above).
    static float SmoothingRate(float blobSmooth);

    // One tracking step on `detections` (largest first).
    void Step(const std::vector<BlobDetection>& detections, float blobSmooth);

    // At most kMaxBlobs, in order of creation.
    const std::vector<BlobTrack>& Tracks() const { return tracks_; }

private:
    void MatchTracks(const std::vector<BlobDetection>& detections);
    int NearestFreeDetection(const BlobTrack& track, const std::vector<BlobDetection>& detections) const;
    void StartTracks(const std::vector<BlobDetection>& detections);
    void UpdateTracks(float smoothingRate);
    void RemoveFadedTracks();

    std::vector<BlobTrack> tracks_;
    // Per detection of the current step: already claimed by a track.
    std::vector<unsigned char> taken_;
    int nextId_ = 1;
};
