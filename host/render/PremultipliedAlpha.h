// Conversions between the straight alpha of picture and video files and the premultiplied
// alpha a plugin takes and gives.
#pragma once

#include "host/Picture.h"

namespace render {

void Premultiply(host::Picture& picture);
// Colour divided by alpha (rounded); fully transparent pixels become transparent black.
host::Picture Unpremultiplied(const host::Picture& picture);

}  // namespace render
