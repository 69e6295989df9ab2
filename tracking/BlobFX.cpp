/*
 * Runs body tracking within an effect's frame. FieldsReady collects a grid of cell means read back
 * from the GPU, detects bodies in it, steps the tracker on the latest detections and requests the
 * next grid if none is pending. The tracked bodies then go to the main program as uniforms. A grid
 * is collected in a later call than the one that requested it, so detections lag behind the
 * picture.
 */
#include "tracking/BlobFX.h"

#include "ffgl/gl/ScopedBindings.h"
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
    // Index into the option names below. BlobSource::Choose relies on the same numbering, so
    // reordering the names means changing it too.
    constexpr uint32_t kPerson = 2;
    AddOption("Blob_Source", {"Motion", "Bright", "Person"}, kPerson);
    AddRange("Threshold", 0.5f, 0.02f, 0.98f);
    AddRange("Max_Blobs", 8.0f, 1.0f, 16.0f);
    AddRange("Blob_Smooth", 0.6f, 0.0f, 1.0f);
}

uint32_t BlobFX::InitGpuPasses() {
    if (FXBase::InitGpuPasses() != ffgl::kSuccess || !cellMeans_.Compile()) return ffgl::kFail;
    return ffgl::kSuccess;
}

void BlobFX::FieldsReady() {
    const fx::GridSize grid = FieldGridSize();
    if (grid.width < 1 || grid.height < 1) return;

    if (readback_.Collect() == ffgl::FieldReadback::Collection::Collected) DetectOnCollected();
    Track();
    // One read-back is in flight at a time; while it is pending, frames pass without a new
    // request.
    if (!readback_.Pending()) RequestReadback();
}

void BlobFX::DetectOnCollected() {
    const int limit = BlobDetector::DetectionLimit(ParamValueOr("Max_Blobs", kMaxBlobsFallback));
    lastDetections_ = detector_.Detect(readback_.Picture(), readback_.Width(), readback_.Height(),
                                       ParamValueOr("Threshold", kThresholdFallback), limit);
}

void BlobFX::Track() { tracker_.Step(lastDetections_, ParamValueOr("Blob_Smooth", kSmoothFallback)); }

void BlobFX::RequestReadback() {
    // The source is read when the grid is requested, but the threshold when it is collected, so a
    // new threshold already applies to a grid in flight.
    const BlobSource source =
        BlobSource::Choose(ParamValueOr("Blob_Source", kSourceFallback), ParamValueOr("Scope", kScopeFallback));
    const fx::FieldTargets& fields = Gpu().fields;
    const ffgl::OffscreenTarget& target =
        source.field == BlobField::Motion ? fields.motion.Newest() : fields.history.Newest();
    // An effect without the motion field has no motion texture; framebuffer 0 would read the
    // host's picture instead.
    if (!target.Exists()) return;
    // The GPU sums the cells; only the cell grid travels. FieldsReady runs with the host
    // viewport set, which the cell pass changes.
    const ffgl::ScopedViewport hostViewport;
    const ffgl::OffscreenTarget* cells = cellMeans_.Draw(Quad(), target, source.channel);
    // Without a cell grid nothing becomes pending, so the next frame tries again.
    if (cells) readback_.Request(cells->Fbo(), cells->Width(), cells->Height());
}

void BlobFX::SetDrawUniforms() { SendBlobUniforms(MainProgram(), DrawnBlobs()); }

void BlobFX::SendBlobUniforms(ffgl::ShaderProgram& program, const BlobUniforms& blobs) {
    // The full arrays are sent whatever the count; blobCount tells the shader how many entries to
    // use.
    program.SetVec4Array("blobBox", blobs.box, kMaxBlobs);
    program.SetVec4Array("blobInfo", blobs.info, kMaxBlobs);
    program.SetInt("blobCount", blobs.count);
}

void BlobFX::ReleaseGpuPasses() {
    readback_.Release();
    cellMeans_.Release();
    FXBase::ReleaseGpuPasses();
}
