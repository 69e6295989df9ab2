#include "tracking/BlobFX.h"

#include "tracking/BlobSource.h"
#include "tracking/BlobUniforms.h"

namespace {

// Values used when an effect does not declare the parameter.
constexpr float kSourceFallback = 0.0f;  // "Motion"
constexpr float kThresholdFallback = 0.5f;
constexpr float kMaxBlobsFallback = 8.0f;
constexpr float kSmoothFallback = 0.5f;
constexpr float kScopeFallback = 1.0f;  // "Person"

}  // namespace

void BlobFX::DeclareTrackingParams() {
    constexpr uint32_t kPerson = 2;
    AddOption("Blob_Source", {"Motion", "Bright", "Person"}, kPerson);
    AddRange("Threshold", 0.5f, 0.02f, 0.98f);
    AddRange("Max_Blobs", 8.0f, 1.0f, 16.0f);
    AddRange("Blob_Smooth", 0.6f, 0.0f, 1.0f);
}

void BlobFX::FieldsReady() {
    const fx::GridSize grid = FieldGridSize();
    if (grid.width < 1 || grid.height < 1) return;

    if (readback_.Collect() == FieldReadback::Collection::Collected) DetectOnCollected();
    Track();
    if (!readback_.Pending()) RequestReadback(grid);
}

void BlobFX::DetectOnCollected() {
    const int limit = BlobDetector::DetectionLimit(ParamValueOr("Max_Blobs", kMaxBlobsFallback));
    lastDetections_ = detector_.Detect(readback_.Picture(), readback_.Width(), readback_.Height(), readback_.Channel(),
                                       ParamValueOr("Threshold", kThresholdFallback), limit);
}

void BlobFX::Track() { tracker_.Step(lastDetections_, ParamValueOr("Blob_Smooth", kSmoothFallback)); }

void BlobFX::RequestReadback(fx::GridSize grid) {
    const BlobSource source =
        BlobSource::Choose(ParamValueOr("Blob_Source", kSourceFallback), ParamValueOr("Scope", kScopeFallback));
    const fx::FieldTargets& fields = Gpu().fields;
    const ffgl::OffscreenTarget& target =
        source.field == BlobField::Motion ? fields.motion.Newest() : fields.history.Newest();
    // An effect without the motion field has no motion texture; framebuffer 0 would read the
    // host's picture instead.
    if (!target.Exists()) return;
    readback_.Request(target.Fbo(), grid.width, grid.height, source.channel);
}

void BlobFX::SetDrawUniforms() {
    const BlobUniforms uniforms = BlobUniforms::FromTracks(tracker_.Tracks());
    ffgl::ShaderProgram& program = MainProgram();
    program.SetVec4Array("blobBox", uniforms.box, kMaxBlobs);
    program.SetVec4Array("blobInfo", uniforms.info, kMaxBlobs);
    program.SetInt("blobCount", uniforms.count);
}

void BlobFX::ReleaseGpuPasses() {
    readback_.Release();
    FXBase::ReleaseGpuPasses();
}
