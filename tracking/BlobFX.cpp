#include "tracking/BlobFX.h"

void BlobFX::DeclareTrackingParams() {
    constexpr uint32_t kPerson = 2;
    AddOption("Blob_Source", {"Motion", "Bright", "Person"}, kPerson);
    AddRange("Threshold", 0.5f, 0.02f, 0.98f);
    AddRange("Max_Blobs", 8.0f, 1.0f, 16.0f);
    AddRange("Blob_Smooth", 0.6f, 0.0f, 1.0f);
}
