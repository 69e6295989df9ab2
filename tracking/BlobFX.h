// The body-tracking layer between the framework and an effect: it declares the tracking
// parameters an effect offers the user (which field is searched, the detection threshold,
// how many bodies are followed and how smoothly).
#pragma once

#include "framework/FXBase.h"

class BlobFX : public FXBase {
protected:
    BlobFX() = default;

    // Blob_Source, Threshold, Max_Blobs, Blob_Smooth, in this order; called by the effect's
    // constructor so it decides where they sit among its own parameters.
    void DeclareTrackingParams();
};
