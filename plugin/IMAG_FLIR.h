// The thermal-camera effect "NX7 FLIR": brightness and the person mask become a temperature
// shown through an iron-bow palette, with a camera HUD over tracked people. The class is the
// effect's definition: its parameters, HUD text blocks, framework options and look shader.
#pragma once

#include "brand/Brand.h"
#include "plugin/BodyInkLayer.h"
#include "plugin/HudLayer.h"
#include "tracking/BlobFX.h"

#include <string>

class IMAG_FLIR : public Branded<BlobFX> {
public:
    IMAG_FLIR();
    ~IMAG_FLIR() override;

    // The fragment text of the HUD layer's program: the look's text drawing the layer alone.
    std::string HudLayerFragmentSource() const;
    const HudLayer& HudLayerOf() const { return hudLayer_; }
    // The fragment text of the tracked bodies' layer: the look's text drawing them alone.
    std::string BodyInkFragmentSource() const;
    const BodyInkLayer& BodyInkOf() const { return bodyInk_; }

protected:
    // Also leaves the HUD, the volume lighting and the edge glow out while HUD, Volume_3D and
    // Edge switch them off, and the blend with the input at Mix 1.
    std::string MainProgramVariant() const override;
    // Builds the HUD layers' programs with the passes below.
    uint32_t InitGpuPasses() override;
    // Brings the HUD layers up to date and binds them while the HUD is on.
    void SetDrawUniforms() override;
    void AfterDraw() override;
    void ReleaseGpuPasses() override;
    // Everything the HUD layer shows besides the draw size: the parameter it reads
    // (Text_Size) and the brand rows.
    virtual std::string HudLayerContent() const;

private:
    HudLayer hudLayer_;
    BodyInkLayer bodyInk_;
};

// The factory registered with the host protocol: builds one instance (no GL).
uint32_t CreateIMAG_FLIR(CFFGLPlugin** instance);
