// The quick-start plugin layer: parameters declared by name, the main program built from a
// fragment header, one uniform per parameter and the plugin's fragment text, the screen quad,
// the frame clock, and four operations for the layers above (GL set-up of their own passes,
// a per-frame update, the frame itself and the GL release of their passes).
#pragma once

#include "ffgl/CFFGLPlugin.h"
#include "ffgl/gl/ScreenQuad.h"
#include "ffgl/gl/ShaderProgram.h"
#include "ffgl/qs/FrameClock.h"
#include "ffgl/qs/MainProgramVariants.h"

#include <memory>
#include <string>

namespace ffglqs {

class Plugin : public CFFGLPlugin {
public:
    Plugin();

    // Compiles the main program, builds the quad and runs InitGpuPasses; any failure releases
    // what was built and answers kFail.
    uint32_t InitGL(const ffgl::Viewport& viewport) override;
    // Releases the main program and the quad, then runs ReleaseGpuPasses.
    uint32_t DeInitGL() override;
    // One frame: advance the clock, bind the main program, send the frame and parameter
    // uniforms, run RenderFrame, reset event parameters, unbind.
    uint32_t ProcessOpenGL(const ffgl::ProcessOpenGLStruct& gl) override;

    // The first parameter whose name equals name exactly (case-sensitive); empty when none.
    std::shared_ptr<Param> FindParam(const std::string& name) const;

    // Fragment header + `defines` + one uniform declaration per parameter + text: how every
    // program that sees the parameters is composed.
    std::string ComposeFragmentSource(const std::string& text, const std::string& defines = std::string()) const;
    const std::string& GetFragmentHeader() const { return fragmentHeader_; }
    const std::string& GetFragmentShader() const { return fragmentShader_; }
    const std::string& GetVertexShader() const { return vertexShader_; }
    const ffgl::FrameClock& GetFrameClock() const { return clock_; }

protected:
    void AddParam(std::shared_ptr<Param> param) { AddParamToList(std::move(param)); }
    void SetFragmentShader(std::string text) { fragmentShader_ = std::move(text); }
    void SetVertexShader(std::string text) { vertexShader_ = std::move(text); }
    void AppendFragmentHeader(const std::string& lines) { fragmentHeader_ += lines; }
    // Every parameter shows its name with each "_" replaced by a space (Edge_Refine: "Edge Refine").
    void SetSpacedDisplayNames();

    // The main program of the frame being drawn (the full program outside frames).
    ffgl::ShaderProgram& MainProgram() { return *mainProgram_; }
    // #define lines, one per line, that leave out of the main program what the current
    // parameter values switch off; drawing with or without them gives the same picture.
    // Read once per frame, after PrepareFrame. None by default.
    virtual std::string MainProgramVariant() const { return std::string(); }
    // First in a frame, with the GL context current: brings up to date what the main program's
    // variant depends on besides the parameters.
    virtual void PrepareFrame() {}
    // Sends this frame's "time", "deltaTime", "frame", "resolution" (the viewport), "bpm" and
    // "phase" to a program built like the main program.
    void SendFrameUniforms(ffgl::ShaderProgram& program) const;
    const ffgl::ScreenQuad& Quad() const { return quad_; }

    // GL set-up of the layers above, after the main program and quad exist; kSuccess or kFail.
    virtual uint32_t InitGpuPasses();
    // Per-frame update, before the frame is drawn.
    virtual void Update();
    // Draws one frame while the main program is bound with its uniforms set.
    virtual uint32_t RenderFrame(const ffgl::ProcessOpenGLStruct& gl);
    // GL release of the layers above.
    virtual void ReleaseGpuPasses();

private:
    void ResetEventParams();

    std::string fragmentHeader_;
    std::string vertexShader_;
    std::string fragmentShader_;
    MainProgramVariants mainPrograms_;
    ffgl::ShaderProgram* mainProgram_;
    ffgl::ScreenQuad quad_;
    ffgl::FrameClock clock_;
};

}  // namespace ffglqs
