// The ten debris materials: one row of constants each, which the debris programs receive as
// uniforms of the fields' names (`mG`, `mTau`, ...). Rows are in `Material` order from
// "Fragment" (row 0) to "Digital" (row 9).
#pragma once

#include "ffgl/gl/ShaderProgram.h"

#include <string>

namespace debris {

struct DebrisMaterial {
    float g;          // gravity in uv/s^2; negative rises, 0 up to 0.5 floats
    float tau;        // drag time constant, seconds
    float inherit;    // share of the body's velocity a piece takes
    float pop;        // outward kick
    float spin;       // spin rate
    float flutA;      // flutter amplitude
    float flutW;      // flutter angular frequency
    float stretch;    // stretch with speed
    float expand;     // growth over life
    float twinkle;    // flicker amount
    float additive;   // glow share
    float life;       // seconds
    float sizeMin;    // frame heights
    float sizeMax;    // frame heights
    float spawn;      // spawn-rate factor
    float drip;       // drips allowed
    float quant;      // pixel snapping
    float turb;       // turbulence
    int shape;        // drawing shape 0..8
    float sizeBy;     // > 0: violent moves give bigger pieces, < 0 smaller
    float rest;       // restitution
    float fric;       // friction
    float collideBy;  // the material's share of `Collide`
};

constexpr int kMaterialCount = 10;

// The row of `row`, limited to 0..9.
const DebrisMaterial& MaterialRow(int row);

// Every field but the collide share as the uniform of its name; fields a program does not
// declare are ignored.
void SetMaterialUniforms(ffgl::ShaderProgram& program, const DebrisMaterial& material);

// The same fields as GLSL constants of the same names, one line each, after a line
// `#define DEBRIS_MATERIAL`: for a program built for one material.
std::string MaterialConstants(const DebrisMaterial& material);

}  // namespace debris
