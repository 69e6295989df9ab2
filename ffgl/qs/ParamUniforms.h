// How parameters reach shaders: every parameter is a uniform of its own name, declared and
// set by the same walk over the parameters in host order. A red, green, blue run of three is
// one vec3 named after its first parameter; a hue, saturation, brightness, alpha run of four
// is one vec4 (sent as RGB plus alpha); boolean and event parameters are bools; buffers have
// no uniform; every other kind (range, option, text, file, integer) is a float.
#pragma once

#include "ffgl/Param.h"
#include "ffgl/gl/ShaderProgram.h"

#include <memory>
#include <string>
#include <vector>

namespace ffgl {

using ParamList = std::vector<std::shared_ptr<ffglqs::Param>>;

// One "uniform <type> <name>;" line per uniform, each followed by a line break.
std::string DeclareParamUniforms(const ParamList& params);

// Sends every parameter's current value to its uniform in the program.
void SendParamUniforms(ShaderProgram& program, const ParamList& params);

struct Rgb {
    float r;
    float g;
    float b;
};

// Hue, saturation and brightness in 0..1 to RGB in 0..1 (hue wraps).
Rgb HsbToRgb(float hue, float saturation, float brightness);

}  // namespace ffgl
