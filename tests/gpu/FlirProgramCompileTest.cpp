// The thermal effect's programs compiled and linked on a real OpenGL 4.1 core context, from
// the same vertex shaders and fragment texts the effect hands to GL at instantiation.
#include "embedded/EmbeddedResource.h"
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
    // The pipeline's samplers, the logo's and the HUD layers' uniforms survive linking (they are used).
    for (const char* name : {"inputTexture", "maskField", "physField", "brandLogo", "brandLogoInfo", "hudLayerTex",
                             "hudLayerOn", "Studio_3D", "Inertia", "fieldTexel", "maxUV"}) {
        EXPECT_GE(program.Location(name), 0) << name;
    }
    // The bodies reach the picture through their layer only.
    EXPECT_LT(program.Location("blobBox"), 0);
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
    // The bodies' layer: its own quads' vertex stage, the bodies and the text size, nothing else.
    ffgl::ShaderProgram bodies;
    ASSERT_TRUE(
        bodies.Compile(std::string(embedded::Resource("plugin/BodyInkVertex.glsl")), effect.BodyInkFragmentSource()));
    for (const char* name : {"blobBox", "blobInfo", "blobCount", "Text_Size", "time", "resolution", "maxUV"}) {
        EXPECT_GE(bodies.Location(name), 0) << name;
    }
    for (const char* name : {"inputTexture", "maskField", "brandTex", "hudLayerTex", "HUD"}) {
        EXPECT_LT(bodies.Location(name), 0) << name << " is not the bodies' layer's";
    }
    bodies.Release();
}

}  // namespace
