// A coverage layer of the look: a two-channel float target at the main draw's size that a
// program of the effect's own draws, bound for the main pass on a unit of its own with an on/off
// uniform.
#pragma once

#include "ffgl/gl/OffscreenTarget.h"
#include "ffgl/gl/ShaderProgram.h"
#include "ffgl/gl/TextureUnitBindings.h"
#include "framework/FXBase.h"

#include <optional>
#include <string>

class InkLayer {
public:
    // The main program reads the layer from `unit` as sampler `textureName`; `onName` is 0
    // while there is no layer to read.
    InkLayer(GLuint unit, std::string textureName, std::string onName);

    // Compiles the layer's program; false leaves none.
    bool Build(const std::string& vertexSource, const std::string& fragmentSource);
    // Makes the target the size of `draw`. False when there is no program or no target;
    // `created` tells that the target is new, its content undefined.
    bool Ensure(const FXBase::MainDraw& draw, bool& created);
    // The main draw's "resolution" and "maxUV" for a program drawing into the layer, so it lays
    // the look out as the main pass does: after any uniforms that set them otherwise.
    static void SendDraw(ffgl::ShaderProgram& program, const FXBase::MainDraw& draw);
    ffgl::ShaderProgram& Program() { return program_; }
    const ffgl::OffscreenTarget& Target() const { return target_; }

    // Binds the target for the main program, or tells it there is none.
    void Bind(ffgl::ShaderProgram& main);
    void Off(ffgl::ShaderProgram& main) const;
    // After the main draw: the unit gets back what it held.
    void AfterDraw();
    // Program and target (GL context required).
    void Release();

private:
    GLuint unit_;
    std::string textureName_;
    std::string onName_;
    ffgl::ShaderProgram program_;
    ffgl::OffscreenTarget target_;
    std::optional<ffgl::TextureUnitBindings> binding_;
};
