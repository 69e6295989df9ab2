// The GL a shader test suite draws with, made once per suite: an EGL context made current,
// GL entry points, a full-screen quad and one program, drawn over a float target and read back.
#pragma once

#include "FloatTexture.h"
#include "ffgl/gl/OffscreenTarget.h"
#include "ffgl/gl/ScreenQuad.h"
#include "ffgl/gl/ShaderProgram.h"
#include "host/EglContext.h"

#include <string>
#include <vector>

class ShaderDrawRig {
public:
    ShaderDrawRig() = default;
    ~ShaderDrawRig();
    ShaderDrawRig(const ShaderDrawRig&) = delete;
    ShaderDrawRig& operator=(const ShaderDrawRig&) = delete;

    // Loads the GL entry points, makes the quad and compiles the program; false when any fails.
    bool Initialise(const std::string& vertexSource, const std::string& fragmentSource);

    ffgl::ShaderProgram& Program() { return program_; }
    const ffgl::ScreenQuad& Quad() const { return quad_; }

    // Draws the program over a width x height float target and returns its pixels, bottom row
    // first. Leaves framebuffer 0 and program 0 bound.
    std::vector<Rgba> Draw(int width, int height);

private:
    host::EglContext context_;  // first made, last gone: the GL objects below live in it
    ffgl::ScreenQuad quad_;
    ffgl::ShaderProgram program_;
    ffgl::OffscreenTarget target_;
};
