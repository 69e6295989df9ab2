// The GPU operations of the framework: GL set-up of its passes, one frame, GL release.
#include "framework/FXBase.h"

#include "ffgl/ScopedBindings.h"

namespace {

// The part of an input texture that holds the picture (content size over allocated size).
float ContentFraction(uint32_t content, uint32_t allocated) {
    return allocated > 0 ? static_cast<float>(content) / static_cast<float>(allocated) : 1.0f;
}

}  // namespace

uint32_t FXBase::InitGpuPasses() { return ffgl::kSuccess; }

// The main pass straight into the host framebuffer, with the input texture on unit 0.
uint32_t FXBase::RenderFrame(const ffgl::ProcessOpenGLStruct& gl) {
    if (gl.numInputTextures < 1 || !gl.inputTextures || !gl.inputTextures[0]) return ffgl::kFail;
    const ffgl::TextureRecord& input = *gl.inputTextures[0];
    ffgl::ShaderProgram& program = MainProgram();
    program.SetVec2("maxUV", ContentFraction(input.width, input.hardwareWidth),
                    ContentFraction(input.height, input.hardwareHeight));
    program.SetInt("inputTexture", 0);
    ffgl::ScopedTextureBinding inputBinding(0, input.handle);
    if (Options().brand) SetBrandUniforms(program.Handle());
    SetDrawUniforms();
    Quad().Draw();
    AfterDraw();
    if (Options().brand) AfterBrandDraw();
    return ffgl::kSuccess;
}

void FXBase::ReleaseGpuPasses() {}
