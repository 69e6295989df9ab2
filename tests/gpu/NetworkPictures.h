// Photographs of people as the segmentation models take them (third_party/test-photos,
// fetched by scripts/setup.sh): RGB in [0, 1], rows from the top, the whole picture stretched
// to the model's input size, as the selfie-segmentation graph's image-to-tensor step gives it
// (output_tensor_float_range 0 to 1, keep_aspect_ratio false); and the person masks drawn by
// hand on them (tests/gpu/person-masks).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace nettest {

// The picture's input tensor values [1, height, width, 3], each output pixel the average of the
// source area it covers; empty with `error` set when the picture cannot be read.
std::vector<float> PictureTensor(const std::string& name, int width, int height, std::string& error);

// A picture's hand-made mask: rows of cells from the top, '1' person, '0' background, '.' not
// counted.
struct PersonMask {
    int width = 0, height = 0;
    std::string cells;  // row after row
};
// The mask of the picture file `name`; empty with `error` set when it cannot be read or its
// rows are not all of one length and of those three characters.
PersonMask ReadPersonMask(const std::string& name, std::string& error);

// Intersection over union of the mask's person cells with the cells where `person(u, v)` holds,
// u and v the cell centre's position in fractions of the picture's width and height (v from
// the top); cells not counted are left out of both.
double MaskIoU(const PersonMask& mask, const std::function<bool(float u, float v)>& person);

}  // namespace nettest
