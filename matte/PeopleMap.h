// Where people may be, from the small map NX7 Alpha reads back a frame or more late: per cell
// the person probability of the composite matte (whole picture, crops and the zoomed scan) and
// the motion since the previous map. Connected cells that show either become sightings.
#pragma once

#include "matte/CropBox.h"

#include <vector>

namespace matte {

struct PeopleMapView {
    const float* cells = nullptr;  // width x height cells of `channels` floats, rows from the bottom
    int width = 0;
    int height = 0;
    int channels = 2;  // probability, motion
};

struct Sighting {
    Box seen;        // the region, in picture texels
    float strength;  // summed probability of its cells (motion counts less)
};

// Below these a cell shows nobody: the whole picture's network answers weakly on a small
// person, so its threshold is low; motion is a luma change of 0..1.
constexpr float kWeakPerson = 0.25f;
constexpr float kMotion = 0.06f;

// Sightings on a picture of `pictureWidth` x `pictureHeight`, strongest first; regions lower
// than `minHeight` texels (a sixteenth of the picture's height makes a head count) are left out.
std::vector<Sighting> FindSightings(const PeopleMapView& map, float pictureWidth, float pictureHeight, float minHeight);

}  // namespace matte
