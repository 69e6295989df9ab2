/*
 * Drives a probe effect through the calls a host makes, with every rig rendering in one shared EGL
 * context. Building a Rig makes that context current, loads the GL entry points, creates the
 * output framebuffer and then initialises the effect; destroying it releases the effect in the
 * same context. Initialisation, release and frames go through CheckedGlCall, which compares the GL
 * state before and after. ProbeEffect logs its hooks as they run, and ReadTexture copies textures
 * back as floats for the tests to sample.
 */
#include "FrameworkRig.h"

#include "SourceTree.h"
#include "debris/DebrisSystem.h"
#include "ffgl/gl/GlewLoader.h"
#include "ffgl/gl/ScopedBindings.h"
#include "host/EglContext.h"
#include "host/GlStateSnapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace rig {
namespace {

// Created on first use and kept until the process exits, so rigs built one after another share the
// same context.
host::EglContext& SharedContext() {
    static host::EglContext context;
    return context;
}

}  // namespace

ProbeEffect::ProbeEffect(int scopePreset, bool brand) {
    AddRange("Probe", kShowInput, kShowInput, kShowFields);
    if (brand) EnableBrand();
    UseDebris(std::make_unique<debris::DebrisSystem>());
    SetupEffect(ReadSourceFile("tests/gpu/shaders/framework_probe.glsl"), false, 0, scopePreset);
}

void ProbeEffect::FieldsReady() {
    ++fieldsReadyCalls;
    glGetIntegerv(GL_VIEWPORT, viewportAtFieldsReady.data());
    hookCalls.push_back("FieldsReady");
}

// The name logged depends on whether the program passed in is the one GL has bound at this moment,
// so a test can check the binding from hookCalls alone.
void ProbeEffect::SetBrandUniforms(GLuint program) {
    GLint bound = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    hookCalls.push_back(static_cast<GLuint>(bound) == program ? "SetBrandUniforms" : "SetBrandUniforms(unbound)");
}

Rgba Field::At(int x, int y) const {
    if (texels.empty())  // nothing was read back (already reported)
        return {NAN, NAN, NAN, NAN};
    // Clamping keeps the far edge readable: with width 8, AtUV(1.0, v) asks for x = 8 and gets
    // texel 7.
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const float* t = &texels[(static_cast<size_t>(y) * width + x) * 4];
    return {t[0], t[1], t[2], t[3]};
}

Rgba Field::AtUV(float u, float v) const { return At(static_cast<int>(u * width), static_cast<int>(v * height)); }

void MakeRigContextCurrent() { SharedContext().MakeCurrent(); }

Field ReadTexture(GLuint texture) {
    Field field;
    if (texture == 0) {
        ADD_FAILURE() << "no texture to read";
        return field;
    }
    // The caller's 2D binding is put back at the end, so a read-back between frames leaves it as
    // it was.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &field.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &field.height);
    field.texels.resize(static_cast<size_t>(field.width) * field.height * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, field.texels.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return field;
}

host::Picture Uniform(uint32_t w, uint32_t h, float grey, float alpha) {
    host::Picture picture(w, h);
    // Rounds to the nearest step: grey 0.5 at alpha 0.5 gives 0.25 * 255 = 63.75, stored as 64,
    // and the alpha byte becomes 128.
    const auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = picture.At(x, y);
            p[0] = p[1] = p[2] = byte(grey * alpha);
            p[3] = byte(alpha);
        }
    }
    return picture;
}

Rig::Rig(uint32_t width, uint32_t height, int scopePreset, bool brand)
    : width_(width), height_(height), effect_(std::make_unique<ProbeEffect>(scopePreset, brand)) {
    SharedContext().MakeCurrent();
    if (!ffgl::InitGlewOnce()) ADD_FAILURE() << "GL entry points did not load";
    // Must exist before InitGL, because CheckedGlCall binds and clears it first.
    output_ = std::make_unique<host::OutputFramebuffer>(width, height);
    InitGL();
}

Rig::~Rig() {
    // A test may have left another context current, and the effect's GL objects belong to this
    // one.
    SharedContext().MakeCurrent();
    ReleaseGL();
}

void Rig::InitGL() {
    CheckedGlCall("GL initialisation", [this] {
        // A failed ASSERT returns from the lambda only, so the state comparison in CheckedGlCall
        // still runs.
        ASSERT_EQ(effect_->InitGL(ffgl::Viewport{0, 0, width_, height_}), ffgl::kSuccess);
    });
}

void Rig::ReleaseGL() {
    CheckedGlCall("GL release", [this] { effect_->DeInitGL(); });
}

void Rig::Reinitialise() {
    ReleaseGL();
    InitGL();
}

void Rig::CheckedGlCall(const char* what, const std::function<void()>& call) {
    // Bound before the first snapshot, so the rig's own binding doesn't count as a change made by
    // the call.
    output_->BindAndClear();
    const host::GlStateSnapshot before = host::GlStateSnapshot::Capture();
    call();
    const host::GlStateSnapshot after = host::GlStateSnapshot::Capture();
    EXPECT_EQ(before.Differences(after, true), "") << what << " changed the GL state";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << what;
}

void Rig::Set(const std::string& name, float value) {
    const auto param = effect_->FindParam(name);
    ASSERT_TRUE(param) << name;
    const auto& params = effect_->GetParams();
    // SetFloatParameter takes a position in the parameter list, so the parameter found by name is
    // turned into its index.
    const auto index = std::find(params.begin(), params.end(), param) - params.begin();
    effect_->SetFloatParameter(static_cast<uint32_t>(index), value);
}

void Rig::SetTime(double seconds) { effect_->SetTime(seconds); }

void Rig::SetBarPhase(float phase) { effect_->SetBeatInfo(120.0f, phase); }

void Rig::Resize(uint32_t width, uint32_t height) {
    width_ = width;
    height_ = height;
    output_ = std::make_unique<host::OutputFramebuffer>(width, height);
    effect_->Resize(ffgl::Viewport{0, 0, width, height});
}

host::Picture Rig::Frame(const host::Picture& input, uint32_t hardwareWidth, uint32_t hardwareHeight) {
    // Each side falls back separately: a 64 x 48 picture with hardware size 128, 0 gets a 128 x 48
    // texture.
    const uint32_t hw = hardwareWidth ? hardwareWidth : input.width;
    const uint32_t hh = hardwareHeight ? hardwareHeight : input.height;
    {
        // The host's own upload reads client memory, whatever a test left bound for the plugin.
        ffgl::ScopedPixelUnpackBufferBinding hostUpload(0);
        // The texture is kept between frames and replaced only when its hardware size changes.
        if (!input_ || input_->HardwareWidth() != hw || input_->HardwareHeight() != hh)
            input_ = std::make_unique<host::HostTexture>(hw, hh);
        input_->Upload(input);
    }
    ffgl::TextureRecord record = input_->Record();
    // Filters are stored in the texture, so setting them each frame also covers one that was just
    // recreated.
    if (nearestInput_) {
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, record.handle);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    }
    ffgl::TextureRecord* inputs[1] = {&record};
    ffgl::ProcessOpenGLStruct gl{1, inputs, 0};
    CheckedGlCall("frame", [&] {
        // Read inside the checked call, since only there is the output framebuffer sure to be
        // bound.
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, reinterpret_cast<GLint*>(&gl.hostFbo));
        lastResult_ = effect_->ProcessOpenGL(gl);
    });
    return output_->Read();
}

}  // namespace rig
