// The pre-pass an effect asks for with EnablePre: its own FX_PRE variant drawn at a reduced
// size into the pre target (`preTex`), for the smooth, expensive part of a look. The program
// is built like the main program; the frame pipeline sets its uniforms and draws it.
#pragma once

#include "ffgl/gl/OffscreenTarget.h"
#include "ffgl/gl/ShaderProgram.h"
#include "framework/FieldGrid.h"

#include <string>

namespace fx {

class PrePass {
public:
    static constexpr GLenum kFormat = GL_RGBA16F;
    static constexpr GLenum kFixedSizeFormat = GL_RGBA32F;

    bool Compile(const std::string& vertexSource, const std::string& fragmentSource) {
        return program_.Compile(vertexSource, fragmentSource);
    }
    // Program and target; the stored size becomes 0 x 0.
    void Release();

    // Makes the target match size and format, re-creating it when either differs or it is
    // missing. False, with the stored size 0 x 0, when it cannot be created.
    bool EnsureTarget(GridSize size, GLenum format);

    ffgl::ShaderProgram& Program() { return program_; }
    const ffgl::OffscreenTarget& Target() const { return target_; }
    // The stored size, 0 x 0 while there is no target.
    GridSize Size() const { return size_; }

private:
    ffgl::ShaderProgram program_;
    ffgl::OffscreenTarget target_;
    GridSize size_;
};

}  // namespace fx
