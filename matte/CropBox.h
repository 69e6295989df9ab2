// The geometry of "Whole Body" crops, in picture texels with rows from the bottom (as the
// textures hold them): a person's likely full extent from what shows of them, and the crop
// that frames that person whole with a margin at the model's aspect, inside the picture.
#pragma once

namespace matte {

struct Box {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;

    float Width() const { return x1 - x0; }
    float Height() const { return y1 - y0; }
    float CentreX() const { return 0.5f * (x0 + x1); }
    float CentreY() const { return 0.5f * (y0 + y1); }
    bool Contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Intersection over union; 0 for boxes without area.
float Overlap(const Box& a, const Box& b);

// Where a person probably is, from the part the network or motion shows: a region wider than
// half its height is taken as the top of someone standing (head and shoulders show first, legs
// last), so it grows downwards to twice its width (at most two and a half times its height);
// never shorter than `minHeight`.
Box PersonExtent(const Box& seen, float minHeight);

// The crop that shows `person` whole: the person's height (or width over the aspect, whichever
// needs more) plus a margin on each side, at `aspect` (width / height of the model's input),
// moved inside a picture of `width` x `height` and no larger than it (then as large as fits at
// that aspect, centred on the person).
Box CropAround(const Box& person, float aspect, float width, float height);

}  // namespace matte
