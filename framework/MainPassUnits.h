// Texture units of the effect's programs: the main pass, and the pre and memory passes, which
// bind the inputs they share with it on the same units.
#pragma once

#include "ffgl/gl/Gl.h"

namespace fx {

constexpr GLuint kUnitInput = 0;
constexpr GLuint kUnitMaskField = 1;
constexpr GLuint kUnitMotionField = 3;
constexpr GLuint kUnitPre = 4;
constexpr GLuint kUnitPhysField = 5;
constexpr GLuint kUnitRevealField = 6;
constexpr GLuint kUnitEffectLayer = 7;  // a texture of the effect's own, bound by its class
constexpr GLuint kUnitState = 8;
constexpr GLuint kUnitFirstEcho = 9;  // to 12
constexpr GLuint kUnitBrandLogo = 13;
constexpr GLuint kUnitBrandText = 14;
constexpr GLuint kUnitInertiaField = 15;

}  // namespace fx
