// The debris passes as the frame pipeline sees them: an effect hands the framework an object
// of this interface (FXBase::UseDebris), which the main pass then feeds with its finished
// picture. The framework decides when debris runs; the object owns its programs and state.
#pragma once

#include "ffgl/gl/Gl.h"
#include "ffgl/gl/ScreenQuad.h"
#include "framework/FieldGrid.h"

namespace fx {

// What one frame hands to the debris passes. Parameters are as the host set them: the
// passes bound them themselves.
struct DebrisFrame {
    GLuint picture = 0;       // the effect's finished picture, premultiplied, of the prepared size
    GLuint maskField = 0;     // newest smoothed mask field
    GLuint motionField = 0;   // newest motion field; 0 without the motion field
    GLuint physicsField = 0;  // newest physics field
    float dt = 0.0f;          // this frame's step in seconds
    int material = 0;         // material row, 0..9
    float amount = 0.0f;      // `Debris`
    float collide = 0.0f;     // `Collide`
    float ground = 0.0f;      // `Ground`
    float inertia = 0.0f;     // `Inertia`
};

class DebrisPasses {
public:
    virtual ~DebrisPasses() = default;

    // Readies programs and state for a picture of `size` and a material row (0..9); false
    // leaves this frame without debris. A failed compile answers false until Release.
    virtual bool Prepare(GridSize size, int material) = 0;
    // Advances the pieces on the frame's picture, then draws the picture composed with them
    // into the bound framebuffer at the current viewport.
    virtual void Run(const ffgl::ScreenQuad& quad, const DebrisFrame& frame) = 0;
    // Frees every GL object; after the next Prepare every piece starts dead.
    virtual void Release() = 0;
};

}  // namespace fx
