// The thermal effect's main program compiled and linked on a real OpenGL 4.1 core context,
// from the same vertex shader and fragment text the effect hands to GL at instantiation.
#include "ffgl/gl/GlewLoader.h"
#include "ffgl/gl/ShaderProgram.h"
#include "host/EglContext.h"
#include "plugin/IMAG_FLIR.h"

#include <gtest/gtest.h>

namespace {

TEST(FlirProgram, CompilesAndLinksOnACoreContext) {
    host::EglContext context;
    ASSERT_TRUE(ffgl::InitGlewOnce());
    IMAG_FLIR effect;
    ffgl::ShaderProgram program;
    ASSERT_TRUE(program.Compile(effect.GetVertexShader(), effect.ComposeFragmentSource(effect.GetFragmentShader())));
    // The pipeline's samplers and the brand kit's uniforms survive linking (they are used).
    for (const char* name : {"inputTexture", "maskField", "physField", "brandTex", "brandRow", "brandLines",
                             "brandLogoInfo", "Studio_3D", "Inertia", "fieldTexel", "maxUV"}) {
        EXPECT_GE(program.Location(name), 0) << name;
    }
    program.Release();
}

}  // namespace
