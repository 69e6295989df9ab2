// Which analysis field body tracking searches, and in which channel, for the `Blob_Source` and
// `Scope` values.
#pragma once

enum class BlobField {
    Motion,  // the motion field's newest texture
    Mask,    // the mask field history's newest texture
};

struct BlobSource {
    BlobField field = BlobField::Motion;
    int channel = 0;  // 0 = r, 3 = a

    // "Motion" (0): motion history, r. "Bright" (1): mask field luma, a. "Person" (2): mask, r;
    // but under `Scope` "Full Frame" (below 0.5) the mask is 1 everywhere and would give one box
    // around the whole picture, so "Person" then searches the motion history instead.
    static BlobSource Choose(float blobSource, float scope);
};
