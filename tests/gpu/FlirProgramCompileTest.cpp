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
    // The pipeline's samplers, the logo's and the HUD layer's uniforms survive linking (they are used).
    for (const char* name : {"inputTexture", "maskField", "physField", "brandLogo", "brandLogoInfo", "hudLayerTex",
                             "hudLayerOn", "blobBox", "Studio_3D", "Inertia", "fieldTexel", "maxUV"}) {
        EXPECT_GE(program.Location(name), 0) << name;
    }
    program.Release();
    // The HUD layer's program draws the strokes and the text rows, nothing of the picture.
    ffgl::ShaderProgram layer;
    ASSERT_TRUE(layer.Compile(effect.GetVertexShader(), effect.HudLayerFragmentSource()));
    for (const char* name : {"brandTex", "brandRow", "brandLines", "Text_Size", "resolution", "maxUV"}) {
        EXPECT_GE(layer.Location(name), 0) << name;
    }
    for (const char* name : {"inputTexture", "maskField", "blobBox", "hudLayerTex", "brandLogo", "HUD"}) {
        EXPECT_LT(layer.Location(name), 0) << name << " is the picture's, not the layer's";
    }
    layer.Release();
}

}  // namespace
