#include "tracking/BlobTracker.h"

#include <algorithm>
#include <cmath>

namespace {

void CopyBox(const BlobDetection& detection, float box[4]) {
    box[0] = detection.x0;
    box[1] = detection.y0;
    box[2] = detection.x1;
    box[3] = detection.y1;
}

}  // namespace

// The stored value is what the host sent; outside 0..1 (or NaN) the rate would leave 0..1 and
// the boxes would overshoot and grow without bound.
float BlobTracker::SmoothingRate(float blobSmooth) {
    const float smooth = std::isnan(blobSmooth) ? 0.0f : std::clamp(blobSmooth, 0.0f, 1.0f);
    return 0.7f - 0.62f * smooth;
}

void BlobTracker::Step(const std::vector<BlobDetection>& detections, float blobSmooth) {
    taken_.assign(detections.size(), 0);
    MatchTracks(detections);
    StartTracks(detections);
    UpdateTracks(SmoothingRate(blobSmooth));
    RemoveFadedTracks();
}

// Earlier tracks choose first: a later track cannot take a detection an earlier one took.
void BlobTracker::MatchTracks(const std::vector<BlobDetection>& detections) {
    for (BlobTrack& track : tracks_) {
        const int nearest = NearestFreeDetection(track, detections);
        if (nearest < 0) {
            ++track.missed;
            continue;
        }
        const BlobDetection& detection = detections[nearest];
        CopyBox(detection, track.target);
        track.area = detection.area;
        track.missed = 0;
        taken_[nearest] = 1;
    }
}

// Index of the free detection nearest to the track's target centre within kMatchDistance, or
// -1. Only a strictly nearer candidate replaces the best, so of equals the larger one wins.
int BlobTracker::NearestFreeDetection(const BlobTrack& track, const std::vector<BlobDetection>& detections) const {
    int nearest = -1;
    float nearestDistance = kMatchDistance;
    for (size_t i = 0; i < detections.size(); ++i) {
        if (taken_[i]) continue;
        const float dx = detections[i].CentreX() - track.TargetCentreX();
        const float dy = detections[i].CentreY() - track.TargetCentreY();
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (distance < nearestDistance) {
            nearest = static_cast<int>(i);
            nearestDistance = distance;
        }
    }
    return nearest;
}

void BlobTracker::StartTracks(const std::vector<BlobDetection>& detections) {
    for (size_t i = 0; i < detections.size(); ++i) {
        if (taken_[i]) continue;
        if (static_cast<int>(tracks_.size()) >= kMaxBlobs) return;
        BlobTrack track;
        CopyBox(detections[i], track.box);
        CopyBox(detections[i], track.target);
        track.area = detections[i].area;
        track.id = nextId_++;
        tracks_.push_back(track);
    }
}

void BlobTracker::UpdateTracks(float smoothingRate) {
    for (BlobTrack& track : tracks_) {
        for (int i = 0; i < 4; ++i) track.box[i] += (track.target[i] - track.box[i]) * smoothingRate;
        const float goal = track.missed <= kMissedBeforeFade ? 1.0f : 0.0f;
        track.alpha += (goal - track.alpha) * kFadeRate;
        track.age += kStepSeconds;
    }
}

void BlobTracker::RemoveFadedTracks() {
    tracks_.erase(std::remove_if(tracks_.begin(), tracks_.end(),
                                 [](const BlobTrack& track) {
                                     return track.missed > kMissedBeforeFade && track.alpha < kRemoveAlpha;
                                 }),
                  tracks_.end());
}
