// The people "Whole Body" follows: each sighting read back is matched to a person already
// followed (their crop moves with them instead of being searched anew), new people are taken
// up to the user's number, boxes ease towards where the person is without jitter, and a person
// no longer seen fades out and is dropped. Plain C++: the read-back arrives a frame or more
// late, and Advance keeps easing and fading at frame rate in between.
#pragma once

#include "matte/CropBox.h"
#include "matte/PeopleMap.h"

#include <vector>

namespace matte {

struct PersonTrack {
    int id = 0;
    Box person;            // where the crop is aimed now (eased)
    Box target;            // where the person was last seen (their likely full extent)
    float fade = 0.0f;     // 0..1: the crop's share of the composite matte
    int missed = 0;        // sightings in a row without this person
    bool hasCrop = false;  // the network has run on the person's crop at least once
    long lastRun = -1;     // the run count of that crop's newest run

    // What the crop frames: the eased place and the newest sighting together, so someone
    // walking stays whole while the crop eases after them.
    Box Aim() const;
};

class PersonTracks {
public:
    // Sightings in a row a person may miss (hidden behind another, a weak frame) before fading.
    static constexpr int kMissedBeforeFade = 3;
    // Seconds to fade in once the crop has run, and to fade out once gone.
    static constexpr float kFadeInSeconds = 0.2f;
    static constexpr float kFadeOutSeconds = 0.5f;
    // Seconds for a box to go most (63 %) of the way to a new place.
    static constexpr float kEaseSeconds = 0.15f;
    // A new place within this share of the person's height of the last is no move (no jitter).
    static constexpr float kStill = 0.06f;
    // A sighting overlapping a person's place at least this much (or holding its centre) is them.
    static constexpr float kMatch = 0.2f;

    // One read-back's sightings (strongest first) on a picture `pictureHeight` high; at most
    // `maxPeople` followed (the strongest new sightings are taken first).
    void See(const std::vector<Sighting>& sightings, float pictureHeight, int maxPeople);
    // Eases and fades for `seconds` since the last call; the fully faded are dropped.
    void Advance(float seconds);
    // After the People setting shrinks: the newest followed go first. A person fading out
    // counts until gone.
    void Limit(int maxPeople);
    void Clear() { tracks_.clear(); }

    std::vector<PersonTrack>& Tracks() { return tracks_; }
    const std::vector<PersonTrack>& Tracks() const { return tracks_; }

private:
    std::vector<PersonTrack> tracks_;
    int nextId_ = 1;
};

}  // namespace matte
