#include "matte/PersonTracks.h"

#include <algorithm>
#include <cmath>

namespace matte {
namespace {

bool Gone(const PersonTrack& t) { return t.missed >= PersonTracks::kMissedBeforeFade; }

// Whether `next` differs from `last` by more than the still share of the person's height on
// any side.
bool Moved(const Box& last, const Box& next) {
    const float still = PersonTracks::kStill * std::max(last.Height(), 1.0f);
    return std::fabs(next.x0 - last.x0) > still || std::fabs(next.x1 - last.x1) > still ||
           std::fabs(next.y0 - last.y0) > still || std::fabs(next.y1 - last.y1) > still;
}

float Ease(float from, float to, float share) { return from + (to - from) * share; }

// The new place from the last and a sighting: a side that moves out follows at once (the
// person stays whole), one that moves in only by a share per sighting. A crop that shrank as
// fast would see less of the person, whose next sighting would then be smaller again: the
// crop would pump.
Box Regard(const Box& last, const Box& next) {
    constexpr float kShrink = 0.25f;
    Box place;
    place.x0 = next.x0 < last.x0 ? next.x0 : Ease(last.x0, next.x0, kShrink);
    place.y0 = next.y0 < last.y0 ? next.y0 : Ease(last.y0, next.y0, kShrink);
    place.x1 = next.x1 > last.x1 ? next.x1 : Ease(last.x1, next.x1, kShrink);
    place.y1 = next.y1 > last.y1 ? next.y1 : Ease(last.y1, next.y1, kShrink);
    return place;
}

// Whether `seen` reaches into `place` grown by a quarter of its height on every side.
bool Touches(const Box& seen, const Box& place) {
    const float grow = 0.25f * place.Height();
    return seen.x0 < place.x1 + grow && seen.x1 > place.x0 - grow && seen.y0 < place.y1 + grow &&
           seen.y1 > place.y0 - grow;
}

}  // namespace

Box PersonTrack::Aim() const {
    return Box{std::min(person.x0, target.x0), std::min(person.y0, target.y0), std::max(person.x1, target.x1),
               std::max(person.y1, target.y1)};
}

void PersonTracks::See(const std::vector<Sighting>& sightings, float pictureHeight, int maxPeople) {
    const float minHeight = pictureHeight / 8.0f;
    std::vector<Box> extents;
    extents.reserve(sightings.size());
    for (const Sighting& s : sightings) extents.push_back(PersonExtent(s.seen, minHeight));

    // Strongest sightings first: a sighting is the person it overlaps or whose centre it holds.
    // One that is several people at once (crossing, side by side) leaves each at their own
    // place: nobody's place jumps to the pair's.
    std::vector<bool> used(sightings.size(), false);
    std::vector<bool> seen(tracks_.size(), false);
    std::vector<size_t> matches;
    for (size_t i = 0; i < sightings.size(); ++i) {
        matches.clear();
        for (size_t t = 0; t < tracks_.size(); ++t) {
            if (seen[t]) continue;
            const Box& place = tracks_[t].target;
            if (Overlap(extents[i], place) >= kMatch || sightings[i].seen.Contains(place.CentreX(), place.CentreY()))
                matches.push_back(t);
        }
        if (matches.empty()) continue;
        used[i] = true;
        for (size_t t : matches) {
            seen[t] = true;
            tracks_[t].missed = 0;
        }
        PersonTrack& track = tracks_[matches.front()];
        if (matches.size() == 1 && Moved(track.target, extents[i])) track.target = Regard(track.target, extents[i]);
    }
    for (size_t t = 0; t < tracks_.size(); ++t)
        if (!seen[t]) ++tracks_[t].missed;
    for (size_t i = 0; i < sightings.size(); ++i) {
        if (used[i]) continue;
        // Someone fading out still holds their place until they are gone.
        if (static_cast<int>(tracks_.size()) >= maxPeople) break;
        // A region at someone followed is part of them (an arm, a second response, their
        // shadow): a new person is taken only clear of everyone followed.
        bool beside = false;
        for (const PersonTrack& t : tracks_) beside = beside || Touches(sightings[i].seen, t.target);
        if (beside) continue;
        PersonTrack track;
        track.id = nextId_++;
        track.person = extents[i];
        track.target = extents[i];
        tracks_.push_back(track);
    }
    Limit(maxPeople);
}

void PersonTracks::Advance(float seconds) {
    const float step = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, 1.0f) : 0.0f;
    const float share = 1.0f - std::exp(-step / kEaseSeconds);
    for (PersonTrack& t : tracks_) {
        t.person.x0 = Ease(t.person.x0, t.target.x0, share);
        t.person.y0 = Ease(t.person.y0, t.target.y0, share);
        t.person.x1 = Ease(t.person.x1, t.target.x1, share);
        t.person.y1 = Ease(t.person.y1, t.target.y1, share);
        if (Gone(t))
            t.fade = std::max(0.0f, t.fade - step / kFadeOutSeconds);
        else if (t.hasCrop)
            t.fade = std::min(1.0f, t.fade + step / kFadeInSeconds);
    }
    tracks_.erase(
        std::remove_if(tracks_.begin(), tracks_.end(), [](const PersonTrack& t) { return Gone(t) && t.fade <= 0.0f; }),
        tracks_.end());
}

void PersonTracks::Limit(int maxPeople) {
    const size_t keep = static_cast<size_t>(std::max(0, maxPeople));
    if (tracks_.size() > keep) tracks_.resize(keep);
}

}  // namespace matte
