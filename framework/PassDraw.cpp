/*
 * Draws one screen-filling pass with whatever program and textures the caller hands over. Both
 * DrawQuadInto forms bind a framebuffer, set the viewport and end in DrawQuad, so sampler uniforms
 * and texture units are set up in one place. ClearTarget goes its own way and uses no program.
 */
#include "framework/PassDraw.h"

#include "ffgl/gl/ScopedBindings.h"
#include "ffgl/gl/ScopedDrawState.h"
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
    DrawQuadInto(target.Fbo(), target.Width(), target.Height(), quad, program, samplers);
}

void DrawQuadInto(GLuint fbo, GLsizei width, GLsizei height, const ffgl::ScreenQuad& quad, ffgl::ShaderProgram& program,
                  std::initializer_list<SamplerInput> samplers) {
    ffgl::ScopedFramebufferBinding binding(fbo);
    // The viewport belongs to the context and not to the framebuffer, so binding a target of
    // another size would leave the old one in force.
    glViewport(0, 0, width, height);
    DrawQuad(quad, program, samplers);
}

// A clear obeys the scissor test and the colour mask, so it takes the draw state of its own.
void ClearTarget(const ffgl::OffscreenTarget& target) {
    ffgl::ScopedFramebufferBinding binding(target.Fbo());
    const ffgl::ScopedDrawState drawState;
    const GLfloat transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glClearBufferfv(GL_COLOR, 0, transparent);
}

}  // namespace fx
