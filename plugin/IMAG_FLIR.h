// The thermal-camera effect "NX7 FLIR": brightness and the person mask become a temperature
// shown through an iron-bow palette, with a camera HUD over tracked people. The class is the
// effect's definition: its parameters, HUD text blocks, framework options and look shader.
#pragma once

#include "brand/Brand.h"
#include "tracking/BlobFX.h"

class IMAG_FLIR : public Branded<BlobFX> {
public:
    IMAG_FLIR();
    ~IMAG_FLIR() override;

protected:
    // Also leaves the HUD and the volume lighting out while HUD and Volume_3D switch them off.
    std::string MainProgramVariant() const override;
};

// The factory registered with the host protocol: builds one instance (no GL).
uint32_t CreateIMAG_FLIR(CFFGLPlugin** instance);
