// The library's opening: its banner, the framework's uniforms and their accessors
// (motionAt, bodyVel, inertiaD, stateAt, stateCell, echoAt, preAt, preCell).

// ---------------------------------------------------------------- NX7FX common
// The framework's GLSL library, compiled into every effect program. It holds no
// state: everything comes from uniforms the frame pipeline sets before each draw.
// Colours passed between functions are premultiplied by alpha; P space is
// (uv.x * aspect, uv.y), for anything that must not stretch.

uniform vec2 maxUV;            // part of the input texture that holds the picture
uniform sampler2D maskField;   // r mask, g small blur, b large blur, a luma
uniform vec2 fieldTexel;
uniform float beatClock;       // host bars elapsed, fractional
uniform sampler2D motionField; // r history, g raw motion, b luma
uniform sampler2D physField;   // rg body velocity (uv/s), ba spring displacement (uv)
uniform sampler2D stateTex;    // effect memory of the previous frame
uniform vec2 stateTexel;
uniform float stateDt;
uniform int stateIter;
uniform sampler2D echoTex0;    // past frames, newest first
uniform sampler2D echoTex1;
uniform sampler2D echoTex2;
uniform sampler2D echoTex3;
uniform vec4 echoAge;
uniform int echoCount;
uniform sampler2D preTex;      // reduced-size pre-pass output
uniform vec2 preTexel;

vec4 motionAt(vec2 p) { return texture(motionField, clamp(p, 0.0, 1.0)); }
vec2 bodyVel(vec2 p) { return texture(physField, clamp(p, 0.0, 1.0)).rg; }
vec2 inertiaD(vec2 p) { return texture(physField, clamp(p, 0.0, 1.0)).ba; }
vec4 stateAt(vec2 p) { return texture(stateTex, clamp(p, 0.0, 1.0)); }
vec4 preAt(vec2 p) { return texture(preTex, clamp(p, 0.0, 1.0)); }

// The texel under p, unfiltered: per-cell data must not blend with its neighbours.
vec4 _cellOf(sampler2D s, vec2 p)
{
    ivec2 size = textureSize(s, 0);
    ivec2 t = clamp(ivec2(clamp(p, 0.0, 1.0) * vec2(size)), ivec2(0), size - 1);
    return texelFetch(s, t, 0);
}
vec4 stateCell(vec2 p) { return _cellOf(stateTex, p); }
vec4 preCell(vec2 p) { return _cellOf(preTex, p); }

vec4 echoAt(int i, vec2 p)
{
    vec2 q = clamp(p, 0.0, 1.0);
    if (i == 0) return texture(echoTex0, q);
    if (i == 1) return texture(echoTex1, q);
    if (i == 2) return texture(echoTex2, q);
    return texture(echoTex3, q);
}
