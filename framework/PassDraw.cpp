#include "framework/PassDraw.h"

#include "ffgl/gl/ScopedBindings.h"
#include "framework/TextureUnitBindings.h"

namespace fx {

void DrawQuad(const ffgl::ScreenQuad& quad, ffgl::ShaderProgram& program,
              std::initializer_list<SamplerInput> samplers) {
    ffgl::ScopedProgramBinding programBinding(program.Handle());
    TextureUnitBindings textures;
    for (const SamplerInput& s : samplers) {
        program.SetInt(s.name, static_cast<int>(s.unit));
        textures.Bind(s.unit, s.texture);
    }
    quad.Draw();
}

void DrawQuadInto(const ffgl::OffscreenTarget& target, const ffgl::ScreenQuad& quad, ffgl::ShaderProgram& program,
                  std::initializer_list<SamplerInput> samplers) {
    ffgl::ScopedFramebufferBinding binding(target.Fbo());
    glViewport(0, 0, target.Width(), target.Height());
    DrawQuad(quad, program, samplers);
}

void ClearTarget(const ffgl::OffscreenTarget& target) {
    ffgl::ScopedFramebufferBinding binding(target.Fbo());
    GLfloat previousClear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, previousClear);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(previousClear[0], previousClear[1], previousClear[2], previousClear[3]);
}

}  // namespace fx
