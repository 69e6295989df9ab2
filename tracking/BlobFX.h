// The body-tracking layer between the framework and an effect: it declares the tracking
// parameters an effect offers the user (which field is searched, the detection threshold,
// how many bodies are followed and how smoothly), finds bodies in a field read back from the
// GPU after the analysis passes, follows them from frame to frame and hands them to the
// effect program as `blobBox`, `blobInfo` and `blobCount`.
#pragma once

#include <vector>

#include "ffgl/gl/FieldReadback.h"
#include "framework/FXBase.h"
#include "tracking/BlobDetection.h"
#include "tracking/BlobDetector.h"
#include "tracking/BlobTracker.h"
#include "tracking/BlobUniforms.h"
#include "tracking/CellMeansPass.h"

class BlobFX : public FXBase {
public:
    // The bodies followed now, in order of creation.
    const std::vector<BlobTrack>& Tracks() const { return tracker_.Tracks(); }
    // `blobBox`, `blobInfo` and `blobCount` for a program that draws the bodies.
    static void SendBlobUniforms(ffgl::ShaderProgram& program, const BlobUniforms& blobs);

protected:
    BlobFX() = default;

    // Blob_Source, Threshold, Max_Blobs, Blob_Smooth, in this order; called by the effect's
    // constructor so it decides where they sit among its own parameters.
    void DeclareTrackingParams();

    // Compiles the cell-means program with the framework's own.
    uint32_t InitGpuPasses() override;
    // Collects the read-back that has arrived, detects and tracks, and asks for the next one.
    // The render thread never waits: without a new read-back the bodies are tracked on the
    // last detection list, so they keep smoothing and fading at frame rate.
    void FieldsReady() override;
    void SetDrawUniforms() override;
    // The bodies as the main program gets them, for the effect's own passes that draw them.
    BlobUniforms DrawnBlobs() const { return BlobUniforms::FromTracks(tracker_.Tracks()); }
    // Frees the read-back buffer and fence and the cell-means pass; the bodies and the last
    // detections survive a change of GL context.
    void ReleaseGpuPasses() override;

private:
    void DetectOnCollected();
    void Track();
    void RequestReadback();

    CellMeansPass cellMeans_;
    ffgl::FieldReadback readback_;
    BlobDetector detector_;
    BlobTracker tracker_;
    std::vector<BlobDetection> lastDetections_;
};
