#version 410 core
out vec4 fragColor;
uniform vec2 resolution;
uniform float time;
uniform float deltaTime;
uniform int frame;
uniform float bpm;
uniform float phase;
in vec2 i_uv;
uniform sampler2D inputTexture;
uniform float Blob_Source;
uniform float Threshold;
uniform float Max_Blobs;
uniform float Blob_Smooth;
uniform float Contrast;
uniform float HUD;
uniform float Edge;
uniform float Background;
uniform float Text_Size;
uniform float Motion_Sens;
uniform float Motion_Decay;
uniform float Volume_3D;
uniform float Mix;
uniform float Title;
uniform float Left_Info;
uniform float Right_Info;
uniform float Lock_Text;
uniform float Bottom_Info;
uniform float Font;
uniform float Logo;
uniform float Logo_Place;
uniform float Logo_Size;
uniform float Logo_X;
uniform float Logo_Y;
uniform float Logo_Opacity;
uniform float Studio_3D;
uniform float Debris;
uniform float Collide;
uniform float Ground;
uniform float Material;
uniform float Edge_Smooth;
uniform float Inertia;
uniform float Scope;
uniform float Mask_Source;
uniform float Luma_Key;
uniform float Render_Scale;
#define FX_GENERIC_INERTIA 1
#define FX_MAKE_3D 1
#define FX_MOTION_REVEAL 0
#define FX_BRAND 1
vec2 fxUV;
vec2 fxUV0;
uniform sampler2D revealField;
uniform sampler2D inertiaField;
uniform float fxInertiaPre;
// Guarded replacements of GLSL built-ins that are undefined or give NaN at the
// edges of their domain. Effect and library code is rewritten to call these;
// this text itself is left alone, so the bodies reach the real built-ins.

float fxPow(float x, float y) { return pow(max(x, 1e-30), y); }
vec2 fxPow(vec2 x, vec2 y) { return pow(max(x, vec2(1e-30)), y); }
vec3 fxPow(vec3 x, vec3 y) { return pow(max(x, vec3(1e-30)), y); }
vec4 fxPow(vec4 x, vec4 y) { return pow(max(x, vec4(1e-30)), y); }

float fxSqrt(float x) { return sqrt(max(x, 0.0)); }
vec2 fxSqrt(vec2 x) { return sqrt(max(x, vec2(0.0))); }
vec3 fxSqrt(vec3 x) { return sqrt(max(x, vec3(0.0))); }
vec4 fxSqrt(vec4 x) { return sqrt(max(x, vec4(0.0))); }

float fxLog(float x) { return log(max(x, 1e-30)); }
vec3 fxLog(vec3 x) { return log(max(x, vec3(1e-30))); }

float fxLog2(float x) { return log2(max(x, 1e-30)); }
vec3 fxLog2(vec3 x) { return log2(max(x, vec3(1e-30))); }

// atan(0, 0) is undefined; the origin gets angle 0.
float fxAtan(float y, float x)
{
    if (abs(x) < 1e-20 && abs(y) < 1e-20) return 0.0;
    return atan(y, x);
}
float fxAtan(float yx) { return atan(yx); }

// A zero-length vector has no direction: give a fixed, harmless one instead of NaN.
vec2 fxNormalize(vec2 v)
{
    float l = length(v);
    return l > 1e-20 ? v / l : vec2(0.0);
}
vec3 fxNormalize(vec3 v)
{
    float l = length(v);
    return l > 1e-20 ? v / l : vec3(0.0, 0.0, 1.0);
}
vec4 fxNormalize(vec4 v)
{
    float l = length(v);
    return l > 1e-20 ? v / l : vec4(0.0);
}

// smoothstep with equal (or reversed) edges: equal edges make a hard step at the edge.
float fxSmoothstep(float a, float b, float x)
{
    float d = b - a;
    float t = abs(d) < 1e-20 ? step(a, x) : clamp((x - a) / d, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
vec2 fxSmoothstep(float a, float b, vec2 x)
{
    return vec2(fxSmoothstep(a, b, x.x), fxSmoothstep(a, b, x.y));
}
vec3 fxSmoothstep(float a, float b, vec3 x)
{
    return vec3(fxSmoothstep(a, b, x.x), fxSmoothstep(a, b, x.y), fxSmoothstep(a, b, x.z));
}
vec4 fxSmoothstep(float a, float b, vec4 x)
{
    return vec4(fxSmoothstep(a, b, x.x), fxSmoothstep(a, b, x.y),
                fxSmoothstep(a, b, x.z), fxSmoothstep(a, b, x.w));
}
vec2 fxSmoothstep(vec2 a, vec2 b, vec2 x)
{
    return vec2(fxSmoothstep(a.x, b.x, x.x), fxSmoothstep(a.y, b.y, x.y));
}
vec3 fxSmoothstep(vec3 a, vec3 b, vec3 x)
{
    return vec3(fxSmoothstep(a.x, b.x, x.x), fxSmoothstep(a.y, b.y, x.y),
                fxSmoothstep(a.z, b.z, x.z));
}
vec4 fxSmoothstep(vec4 a, vec4 b, vec4 x)
{
    return vec4(fxSmoothstep(a.x, b.x, x.x), fxSmoothstep(a.y, b.y, x.y),
                fxSmoothstep(a.z, b.z, x.z), fxSmoothstep(a.w, b.w, x.w));
}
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

#define PI 3.14159265359
#define TAU 6.28318530718

float ASPECT() { return resolution.x / max(resolution.y, 1.0); }
float PX() { return 1.0 / max(resolution.y, 1.0); }
vec2 toP(vec2 uv) { return vec2(uv.x * ASPECT(), uv.y); }
vec2 toUV(vec2 P) { return vec2(P.x / ASPECT(), P.y); }
mat2 rot2(float a)
{
    float c = cos(a);
    float s = sin(a);
    return mat2(c, s, -s, c);
}

// Hashes built on fract only (no sine), so they stay stable on every driver.
float hash11(float p)
{
    p = fract(p * 0.1031);
    p *= p + 33.33;
    p *= p + p;
    return fract(p);
}
float hash21(vec2 p)
{
    vec3 q = fract(p.xyx * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}
vec2 hash22(vec2 p)
{
    vec3 q = fract(p.xyx * vec3(0.1031, 0.1030, 0.0973));
    q += dot(q, q.yzx + 33.33);
    return fract((q.xx + q.yz) * q.zy);
}
vec3 hash32(vec2 p)
{
    vec3 q = fract(p.xyx * vec3(0.1031, 0.1030, 0.0973));
    q += dot(q, q.yxz + 33.33);
    return fract((q.xxy + q.yzz) * q.zyx);
}

float vnoise(vec2 p)
{
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = hash21(i);
    float b = hash21(i + vec2(1.0, 0.0));
    float c = hash21(i + vec2(0.0, 1.0));
    float d = hash21(i + vec2(1.0, 1.0));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

vec3 _m289(vec3 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
vec4 _m289(vec4 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
vec4 _perm(vec4 x) { return _m289(((x * 34.0) + 1.0) * x); }
vec4 _tis(vec4 r) { return 1.79284291400159 - 0.85373472095314 * r; }

// 3D simplex noise, about -1..1.
float snoise(vec3 v)
{
    const vec2 C = vec2(1.0 / 6.0, 1.0 / 3.0);
    const vec4 D = vec4(0.0, 0.5, 1.0, 2.0);

    vec3 i = floor(v + dot(v, C.yyy));
    vec3 x0 = v - i + dot(i, C.xxx);

    vec3 g = step(x0.yzx, x0.xyz);
    vec3 l = 1.0 - g;
    vec3 i1 = min(g.xyz, l.zxy);
    vec3 i2 = max(g.xyz, l.zxy);
    vec3 x1 = x0 - i1 + C.xxx;
    vec3 x2 = x0 - i2 + C.yyy;
    vec3 x3 = x0 - D.yyy;

    i = _m289(i);
    vec4 p = _perm(_perm(_perm(i.z + vec4(0.0, i1.z, i2.z, 1.0))
                         + i.y + vec4(0.0, i1.y, i2.y, 1.0))
                   + i.x + vec4(0.0, i1.x, i2.x, 1.0));

    // Gradients from a 7 x 7 lattice.
    float n_ = 0.142857142857;
    vec3 ns = n_ * D.wyz - D.xzx;
    vec4 j = p - 49.0 * floor(p * ns.z * ns.z);
    vec4 x_ = floor(j * ns.z);
    vec4 y_ = floor(j - 7.0 * x_);
    vec4 x = x_ * ns.x + ns.yyyy;
    vec4 y = y_ * ns.x + ns.yyyy;
    vec4 h = 1.0 - abs(x) - abs(y);
    vec4 b0 = vec4(x.xy, y.xy);
    vec4 b1 = vec4(x.zw, y.zw);
    vec4 s0 = floor(b0) * 2.0 + 1.0;
    vec4 s1 = floor(b1) * 2.0 + 1.0;
    vec4 sh = -step(h, vec4(0.0));
    vec4 a0 = b0.xzyw + s0.xzyw * sh.xxyy;
    vec4 a1 = b1.xzyw + s1.xzyw * sh.zzww;
    vec3 p0 = vec3(a0.xy, h.x);
    vec3 p1 = vec3(a0.zw, h.y);
    vec3 p2 = vec3(a1.xy, h.z);
    vec3 p3 = vec3(a1.zw, h.w);

    vec4 norm = _tis(vec4(dot(p0, p0), dot(p1, p1), dot(p2, p2), dot(p3, p3)));
    p0 *= norm.x;
    p1 *= norm.y;
    p2 *= norm.z;
    p3 *= norm.w;

    vec4 m = max(0.6 - vec4(dot(x0, x0), dot(x1, x1), dot(x2, x2), dot(x3, x3)), 0.0);
    m = m * m;
    return 42.0 * dot(m * m, vec4(dot(p0, x0), dot(p1, x1), dot(p2, x2), dot(p3, x3)));
}

float fbm2(vec2 p)
{
    float s = 0.0;
    float a = 0.5;
    for (int k = 0; k < 5; ++k) {
        s += a * vnoise(p);
        p = rot2(0.5) * p * 2.03 + 11.7;
        a *= 0.5;
    }
    return s / 0.96875;
}

float fbm3(vec3 p)
{
    float s = 0.0;
    float a = 0.5;
    for (int k = 0; k < 4; ++k) {
        s += a * snoise(p);
        p = p * 2.02 + vec3(5.1, 1.7, 9.3);
        a *= 0.5;
    }
    return 0.5 + 0.5 * s / 0.9375;
}

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

// Straight colour of a premultiplied one; black where it is (nearly) transparent.
vec3 _unPM(vec4 c) { return c.a > 1e-4 ? c.rgb / c.a : vec3(0.0); }

vec4 srcPM(vec2 p) { return texture(inputTexture, clamp(p, 0.0, 1.0) * maxUV); }
vec3 srcRGB(vec2 p) { return _unPM(srcPM(p)); }

// Full-resolution person mask of an input colour c (premultiplied) already read
// at the pixel. Same sources and key window as the mask field, so maskAt(p) and
// field(p).r agree up to resolution.
float maskOf(vec4 c)
{
    if (Scope < 0.5) return 1.0;
    int m = int(Mask_Source + 0.5);
    if (m == 1) {
        return fxSmoothstep(Luma_Key - 0.04, Luma_Key + 0.04, luma(_unPM(c))) * step(1e-4, c.a);
    }
    return c.a;
}

float maskAt(vec2 p) { return maskOf(srcPM(p)); }

vec4 field(vec2 p) { return texture(maskField, clamp(p, 0.0, 1.0)); }

// The mask field read as an inflated height field: 65 % large blur and 35 % small
// blur give the body's dome, luma adds fine relief inside the person, and the crisp
// mask edge makes the rim. Samples the field and its four neighbours at step e.
struct _Relief {
    vec4 F;     // field at the point
    vec2 gB;    // body slope
    vec2 gL;    // luma relief, inside the person only
    vec2 gM;    // silhouette edge
};

_Relief _reliefAt(vec2 uv)
{
    vec2 e = fieldTexel * 2.0;
    vec4 F = field(uv);
    vec4 Fx1 = field(uv + vec2(e.x, 0.0));
    vec4 Fx0 = field(uv - vec2(e.x, 0.0));
    vec4 Fy1 = field(uv + vec2(0.0, e.y));
    vec4 Fy0 = field(uv - vec2(0.0, e.y));
    _Relief r;
    r.F = F;
    r.gB = vec2(0.65 * Fx1.b + 0.35 * Fx1.g - 0.65 * Fx0.b - 0.35 * Fx0.g,
                0.65 * Fy1.b + 0.35 * Fy1.g - 0.65 * Fy0.b - 0.35 * Fy0.g);
    r.gL = F.r >= 0.2 ? vec2(Fx1.a - Fx0.a, Fy1.a - Fy0.a) : vec2(0.0);
    r.gM = vec2(Fx1.r - Fx0.r, Fy1.r - Fy0.r);
    return r;
}

// Straight colour with body volume; amount 0 leaves it alone. Lighting is
// normalised by the flat-surface values, so a flat field changes nothing.
vec3 vol3D(vec3 col, vec2 uv, float amt)
{
    if (amt <= 0.001) return col;
    _Relief r = _reliefAt(uv);
    vec3 N = fxNormalize(vec3(-(7.0 * r.gB + 1.2 * r.gM + 1.8 * r.gL), 1.0));
    vec3 Ld = fxNormalize(vec3(-0.45, 0.55, 0.7));
    vec3 H = fxNormalize(Ld + vec3(0.0, 0.0, 1.0));
    float flatD = 0.3 + Ld.z;
    float flatS = fxPow(H.z, 40.0);
    float dif = (0.3 + clamp(dot(N, Ld), 0.0, 1.0)) / flatD;
    float rim = fxPow(1.0 - clamp(N.z, 0.0, 1.0), 1.6);
    float spc = max(fxPow(clamp(dot(N, H), 0.0, 1.0), 40.0) - flatS, 0.0);
    float ao = r.F.b > 0.98 ? 1.0 : 0.55 + 0.45 * fxSmoothstep(0.0, 0.6, r.F.b);
    vec3 lit = col * dif * ao + (0.6 * col + 0.4) * rim * 0.7 + vec3(spc * 0.55);
    return mix(col, lit, amt * fxSmoothstep(0.02, 0.25, r.F.r + 0.5 * r.F.g));
}

vec4 vol3DPM(vec4 pm, vec2 uv, float amt)
{
    return vec4(vol3D(_unPM(pm), uv, amt) * pm.a, pm.a);
}

// Gradient of one field channel in uv units; for the mask channels it points inwards.
vec2 fieldGrad(vec2 p, int ch)
{
    vec2 e = fieldTexel * 1.5;
    vec4 a = field(p + vec2(e.x, 0.0));
    vec4 b = field(p - vec2(e.x, 0.0));
    vec4 c = field(p + vec2(0.0, e.y));
    vec4 d = field(p - vec2(0.0, e.y));
    return vec2((a[ch] - b[ch]) / (2.0 * e.x), (c[ch] - d[ch]) / (2.0 * e.y));
}

vec3 grad4(float t, vec3 a, vec3 b, vec3 c, vec3 d)
{
    t = clamp(t, 0.0, 1.0) * 3.0;
    if (t < 1.0) return mix(a, b, t);
    if (t < 2.0) return mix(b, c, t - 1.0);
    return mix(c, d, t - 2.0);
}

vec3 hex(int h)
{
    return vec3(float((h >> 16) & 255), float((h >> 8) & 255), float(h & 255)) / 255.0;
}

vec4 outPM(vec3 c, float a)
{
    a = clamp(a, 0.0, 1.0);
    return vec4(clamp(c, 0.0, 1.0) * a, a);
}

// Final guard: no NaN or infinity, and rgb never above alpha (which hosts that
// composite premultiplied output would show as a bright fringe).
vec4 safePM(vec4 v)
{
    if (any(isnan(v)) || any(isinf(v))) return vec4(0.0);
    v = clamp(v, 0.0, 1.0);
    return vec4(min(v.rgb, vec3(v.a)), v.a);
}

vec4 over(vec4 top, vec4 under) { return top + under * (1.0 - top.a); }

// ---------------------------------------------------------------- end common

vec2 bodyVelP(vec2 p)
{
    vec2 v = bodyVel(p) * 1.6;
    return vec2(v.x * ASPECT(), v.y);
}

vec2 inertiaP(vec2 p)
{
    vec2 d = inertiaD(p);
    return vec2(d.x * ASPECT(), d.y) * Inertia;
}

// A lit tube of colour c0..c1 running along the body outline, at a level of the
// large-blur channel slightly inside it; lumpy adds slow noise to its thickness.
vec4 rimTube3(vec2 uv, float width, vec3 c0, vec3 c1, vec3 hi, float gloss, float inset, float lumpy)
{
    if (width <= 0.001) return vec4(0.0);
    float hw = 0.05 + 0.14 * width;
    float cb = 0.5 + 0.2 * inset;
    vec2 pp = uv * vec2(resolution.x / resolution.y, 1.0);
    float nz = (fbm2(pp * 7.0 + vec2(0.0, time * 0.1)) - 0.5) * lumpy * 1.2;
    float w = 1.0 - abs(field(uv).b - cb) / hw + nz;
    if (w <= 0.0) return vec4(0.0);
    vec2 e = fieldTexel * 1.5;
    float wx = abs(field(uv + vec2(e.x, 0.0)).b - cb) - abs(field(uv - vec2(e.x, 0.0)).b - cb);
    float wy = abs(field(uv + vec2(0.0, e.y)).b - cb) - abs(field(uv - vec2(0.0, e.y)).b - cb);
    float prof = fxSqrt(clamp(w, 0.0, 1.0));
    vec3 N = fxNormalize(vec3(vec2(wx, wy) / hw * 5.0 / max(prof, 0.2) + vec2(nz) * 0.6, 1.0));
    vec3 Ld = fxNormalize(vec3(-0.4, 0.6, 0.7));
    float df = max(dot(N, Ld), 0.0);
    float sp = fxPow(max(dot(reflect(-Ld, N), vec3(0.0, 0.0, 1.0)), 0.0), 20.0 + 60.0 * gloss);
    float fr = (1.0 - N.z) * (1.0 - N.z);
    vec3 col = mix(c0, c1, df) * (0.45 + 0.7 * df) + hi * sp * (0.4 + gloss) + c1 * fr * 0.35;
    float al = fxSmoothstep(0.0, 0.15, w);
    return vec4(col * al, al);
}

// Studio 3D: the effect output lit as a body (key light swinging with the body's
// motion, fill, rim, clear coat), a tube edge made of the effect's own material,
// and a drop shadow that lifts the figure off the background.
vec4 make3DPM(vec4 fx, vec2 uv, float relief, float edge, float shadow)
{
    _Relief g = _reliefAt(uv);
    vec4 F = g.F;
    vec3 N = fxNormalize(vec3(-(7.5 * g.gB + 2.2 * g.gL) * relief, 1.0));

    vec3 c = _unPM(fx);
    float cm = max(c.r, max(c.g, c.b));
    vec3 hueC = cm > 1e-3 ? c / cm : vec3(1.0);

    vec2 bv = bodyVel(uv) * 1.6;
    vec3 Lk = fxNormalize(vec3(-0.45 - 0.5 * bv.x, 0.62 - 0.5 * bv.y, 0.62));
    vec3 Lr = fxNormalize(vec3(0.75, 0.25, -0.35));
    vec3 Lf = fxNormalize(vec3(0.5, -0.3, 0.8));
    vec3 V = vec3(0.0, 0.0, 1.0);

    float dk = max(dot(N, Lk), 0.0);
    float df = max(dot(N, Lf), 0.0);
    float wrapR = clamp((dot(N, Lr) + 0.55) / 1.55, 0.0, 1.0);
    float fres = fxPow(1.0 - max(N.z, 0.0), 2.5);
    float coatBase = max(dot(N, fxNormalize(Lk + V)), 0.0);
    float coat = fxPow(coatBase, 110.0);
    float broad = fxPow(coatBase, 14.0);
    float ao = mix(0.55, 1.0, fxSmoothstep(0.45, 0.92, F.b));

    vec3 lit = c * (vec3(1.0, 0.96, 0.9) * dk + vec3(0.75, 0.85, 1.0) * df * 0.28 + 0.4) * ao
             + vec3(1.0, 0.97, 0.92) * (0.95 * coat + 0.18 * broad)
             + mix(vec3(0.65, 0.8, 1.0), hueC, 0.65) * fres * wrapR * 0.9;
    lit = 1.0 - exp(-1.7 * lit);                 // filmic: no clipped colours
    lit = mix(vec3(luma(lit)), lit, 1.18);       // keep the effect's colours vivid
    vec4 r = vec4(mix(c, lit, clamp(1.1 * relief, 0.0, 1.0)) * fx.a, fx.a);

    vec2 gIn = fieldGrad(uv, 2);
    vec2 inw = length(gIn) > 1e-3 ? fxNormalize(gIn) * 0.015 : vec2(0.0);
    vec4 s4 = srcPM(uv + inw);
    vec3 tint = fx.a > 0.25 ? c : (s4.a > 1e-3 ? _unPM(s4) : vec3(0.6));
    vec4 rim = rimTube3(uv, edge, tint * 0.3, tint * 1.15 + 0.05, vec3(1.0), 0.9, 0.35, 0.55);
    vec4 res = over(rim, r);

    float sh = fxSmoothstep(0.05, 0.55, field(uv + vec2(-0.02, 0.032)).b) * 0.55
             + fxSmoothstep(0.3, 0.6, field(uv + vec2(-0.004, 0.006)).b) * 0.35;
    // The lighting, its saturation push and the tube's highlights can carry rgb past the
    // coverage; what leaves here is a valid premultiplied colour.
    return safePM(over(res, vec4(0.0, 0.0, 0.0, clamp(sh * shadow, 0.0, 0.9) * (1.0 - res.a))));
}

// Lays a premultiplied overlay onto a straight colour with its own coverage;
// soft overlay edges stay right over transparent areas.
void hudOver(inout vec3 col, inout float alpha, vec4 hud)
{
    float na = hud.a + alpha * (1.0 - hud.a);
    if (na > 1e-4) col = (hud.rgb + col * alpha * (1.0 - hud.a)) / na;
    alpha = na;
}

// ---- brand kit: text rows and logo
uniform sampler2D brandTex;    // one text line per row, coverage in r
uniform vec4 brandRow[16];     // x used u width, y v top, z v bottom, w width in line heights
uniform int brandLines;
uniform sampler2D brandLogo;   // premultiplied, mipmapped
uniform vec4 brandLogoInfo;    // x loaded, y aspect, z placement, w opacity
uniform vec4 brandLogoPos;     // xy offset, z size factor, w texture height in texels

// The atlas and brandRow hold 16 rows, whatever brandLines says.
bool _brandLineValid(int k) { return k >= 0 && k < brandLines && k < 16; }

float brandW(int k) { return _brandLineValid(k) ? brandRow[k].w : 0.0; }

// Whether q, in line-height units (x 0..width, y 0..1 bottom to top), lies in line k's box.
bool brandCovers(int k, vec2 q)
{
    return _brandLineValid(k) && q.y >= 0.0 && q.y <= 1.0 && q.x >= 0.0 && q.x <= brandRow[k].w;
}

// Coverage of line k at q, in line-height units. Clipped exactly at the line box, so
// neighbouring rows of the texture never bleed in.
float brandInk(int k, vec2 q)
{
    if (!brandCovers(k, q)) return 0.0;
    vec4 row = brandRow[k];
    vec2 t = vec2(q.x / max(row.w, 1e-4) * row.x, mix(row.z, row.y, q.y));
    return texture(brandTex, t).r;
}

float brandText(int k, vec2 P, vec2 org, float h) { return brandInk(k, (P - org) / h); }
float brandL(int k, vec2 P, vec2 org, float h) { return brandText(k, P, org, h); }
float brandR(int k, vec2 P, vec2 org, float h)
{
    return brandText(k, P, org - vec2(brandW(k) * h, 0.0), h);
}
float brandC(int k, vec2 P, vec2 org, float h)
{
    return brandText(k, P, org - vec2(brandW(k) * h * 0.5, 0.0), h);
}

// Bold: the line drawn twice, the copy shifted by up to 7.5 % of the line height.
float brandLB(int k, vec2 P, vec2 org, float h, float b)
{
    float ink = brandL(k, P, org, h);
    if (b > 0.0) ink = max(ink, brandL(k, P - vec2(b * 0.075 * h, 0.0), org, h));
    return ink;
}
float brandRB(int k, vec2 P, vec2 org, float h, float b)
{
    float ink = brandR(k, P, org, h);
    if (b > 0.0) ink = max(ink, brandR(k, P + vec2(b * 0.075 * h, 0.0), org, h));
    return ink;
}

int _brandPlacement() { return int(brandLogoInfo.z + 0.5); }
bool brandHasLogo() { return brandLogoInfo.x > 0.5; }
bool brandWithText() { return brandHasLogo() && _brandPlacement() == 1; }
float brandLogoAsp() { return max(brandLogoInfo.y, 0.05); }

// The level is always explicit: the logo is drawn inside per-pixel branches, where
// automatic derivatives are undefined on some drivers. Picture rows run top-down.
vec4 brandLogoPML(vec2 q, float lod)
{
    if (brandLogoInfo.x < 0.5 || any(lessThan(q, vec2(0.0))) || any(greaterThan(q, vec2(1.0)))) {
        return vec4(0.0);
    }
    return textureLod(brandLogo, vec2(q.x, 1.0 - q.y), lod) * brandLogoInfo.w;
}
vec4 brandLogoPM(vec2 q) { return brandLogoPML(q, 0.0); }

// The level at which the texture's height matches the box's height in pixels.
float brandLogoLod(float h)
{
    return max(0.0, fxLog2(max(brandLogoPos.w, 1.0) / max(h * resolution.y, 1.0)));
}

vec4 brandLogoAt(vec2 P, vec2 org, float h)
{
    return brandLogoPML((P - org) / vec2(h * brandLogoAsp(), h), brandLogoLod(h));
}

// "With Text" logo: 1.25 line heights tall (times the size factor), centred
// vertically on the line; its offset is in units of three line heights.
float _brandInlineLogoH(float h) { return h * 1.25 * brandLogoPos.z; }

float brandLogoGap(float h)
{
    if (!brandWithText()) return 0.0;
    return _brandInlineLogoH(h) * brandLogoAsp() + h * 0.35;
}

vec4 _brandInlineLogo(vec2 P, float x, float textY, float h)
{
    float lh = _brandInlineLogoH(h);
    vec2 org = vec2(x, textY + (h - lh) * 0.5) + brandLogoPos.xy * h * 3.0;
    return brandLogoAt(P, org, lh);
}

vec4 brandLogoBeside(vec2 P, vec2 textOrg, float h)
{
#ifdef FX_OFF_BRAND_LOGO_WITH_TEXT
    return vec4(0.0);
#else
    if (!brandWithText()) return vec4(0.0);
    return _brandInlineLogo(P, textOrg.x - brandLogoGap(h), textOrg.y, h);
#endif
}

vec4 brandLogoAfter(vec2 P, vec2 textOrg, float h, float textW)
{
#ifdef FX_OFF_BRAND_LOGO_WITH_TEXT
    return vec4(0.0);
#else
    if (!brandWithText()) return vec4(0.0);
    return _brandInlineLogo(P, textOrg.x + textW + h * 0.35, textOrg.y, h);
#endif
}

// Screen-anchored logo (placements Top Left .. Center), never wider than 92 % of
// the frame; its offset is in fractions of the frame's width and height.
vec4 brandScreen(vec4 c, vec2 uv)
{
#ifdef FX_OFF_BRAND_LOGO_SCREEN
    return c;
#else
    int pl = _brandPlacement();
    if (!brandHasLogo() || pl < 2) return c;
    float A = ASPECT();
    float hL = 0.16 * brandLogoPos.z;
    float w = hL * brandLogoAsp();
    if (w > A * 0.92) {
        hL = hL * A * 0.92 / w;
        w = A * 0.92;
    }
    const float m = 0.045;
    vec2 org;
    if (pl == 2) org = vec2(m, 1.0 - m - hL);
    else if (pl == 3) org = vec2(A - m - w, 1.0 - m - hL);
    else if (pl == 4) org = vec2(m, m);
    else if (pl == 5) org = vec2(A - m - w, m);
    else org = vec2((A - w) * 0.5, (1.0 - hL) * 0.5);
    org += brandLogoPos.xy * vec2(A, 1.0);
    vec4 l = brandLogoAt(toP(uv), org, hL);
    return l + c * (1.0 - l.a);
#endif
}
// ---------------------------------------------------------------- IMAG helpers
// Opens a shading function at the current picture coordinate: uv, P-space
// position, pixel size, the premultiplied source s4 with its alpha a, its
// straight colour s and luma L.
#define SETUP vec2 uv = fxUV / maxUV; vec2 P = toP( uv ); vec2 tx = 1.0 / resolution; vec4 s4 = srcPM( uv ); float a = s4.a; vec3 s = a > 1e-4 ? s4.rgb / a : vec3( 0.0 ); float L = luma( s );

vec3 S( vec2 p ) { return srcRGB( p ); }

// The luma of the straight colour, with one division by alpha instead of one per channel.
float LU( vec2 p )
{
    vec4 c = srcPM( p );
    return c.a > 1e-4 ? luma( c.rgb ) / c.a : 0.0;
}

float contrastF( float v, float c )
{
    return clamp( ( v - 0.5 ) * ( 1.0 + 2.0 * c ) + 0.5, 0.0, 1.0 );
}

// Sobel magnitude of the luma; the centre tap carries no weight, so it is not read.
float edgeMag( vec2 uv, float r )
{
    vec2 o = r / resolution;
    float tl = LU( uv + vec2( -o.x,  o.y ) );
    float tc = LU( uv + vec2( 0.0,   o.y ) );
    float tr = LU( uv + vec2(  o.x,  o.y ) );
    float ml = LU( uv + vec2( -o.x,  0.0 ) );
    float mr = LU( uv + vec2(  o.x,  0.0 ) );
    float bl = LU( uv + vec2( -o.x, -o.y ) );
    float bc = LU( uv + vec2( 0.0,  -o.y ) );
    float br = LU( uv + vec2(  o.x, -o.y ) );
    float gx = ( tr + 2.0 * mr + br ) - ( tl + 2.0 * ml + bl );
    float gy = ( tl + 2.0 * tc + tr ) - ( bl + 2.0 * bc + br );
    return length( vec2( gx, gy ) );
}

// The effect colour takes the volume lighting, is blended with the untouched
// input o (premultiplied, read at uv) by Mix, colour and coverage alike, and
// leaves as a guarded premultiplied value.
vec4 finish( vec3 col, float alpha, vec2 uv, vec4 o )
{
#ifdef FX_OFF_VOLUME_3D
    vec3 c = clamp( col, 0.0, 1.0 );
#else
    vec3 c = clamp( vol3D( clamp( col, 0.0, 1.0 ), uv, Volume_3D ), 0.0, 1.0 );
#endif
    float aa = clamp( alpha, 0.0, 1.0 );
#ifndef FX_OFF_MIX
    vec3 orig = o.a > 1e-4 ? o.rgb / o.a : vec3( 0.0 );
    c = mix( orig, c, Mix );
    aa = mix( o.a, aa, Mix );
#endif
    return safePM( vec4( c * aa, aa ) );
}

vec4 finish( vec3 col, float alpha, vec2 uv ) { return finish( col, alpha, uv, srcPM( uv ) ); }
// ---------------------------------------------------------------- end IMAG helpers

#define MAXB 16
uniform vec4 blobBox[MAXB];
uniform vec4 blobInfo[MAXB];
uniform int blobCount;

// 5 x 7 pixel font: 7 row masks per glyph, top row first, bit 4 the leftmost pixel.
// Codes 0-25 A-Z, 26-35 0-9, 36 space, 37 -, 38 !, 39 ., 40 ?, 41 :, 42 /, 43 %, 44 +, 45 degree.
const int FONT57[322] = int[322](
    14, 17, 17, 31, 17, 17, 17, //  0 A
    30, 17, 17, 30, 17, 17, 30, //  1 B
    14, 17, 16, 16, 16, 17, 14, //  2 C
    30, 17, 17, 17, 17, 17, 30, //  3 D
    31, 16, 16, 30, 16, 16, 31, //  4 E
    31, 16, 16, 30, 16, 16, 16, //  5 F
    14, 17, 16, 23, 17, 17, 15, //  6 G
    17, 17, 17, 31, 17, 17, 17, //  7 H
    14,  4,  4,  4,  4,  4, 14, //  8 I
     7,  2,  2,  2,  2, 18, 12, //  9 J
    17, 18, 20, 24, 20, 18, 17, // 10 K
    16, 16, 16, 16, 16, 16, 31, // 11 L
    17, 27, 21, 21, 17, 17, 17, // 12 M
    17, 17, 25, 21, 19, 17, 17, // 13 N
    14, 17, 17, 17, 17, 17, 14, // 14 O
    30, 17, 17, 30, 16, 16, 16, // 15 P
    14, 17, 17, 17, 21, 18, 13, // 16 Q
    30, 17, 17, 30, 20, 18, 17, // 17 R
    15, 16, 16, 14,  1,  1, 30, // 18 S
    31,  4,  4,  4,  4,  4,  4, // 19 T
    17, 17, 17, 17, 17, 17, 14, // 20 U
    17, 17, 17, 17, 17, 10,  4, // 21 V
    17, 17, 17, 21, 21, 21, 10, // 22 W
    17, 17, 10,  4, 10, 17, 17, // 23 X
    17, 17, 10,  4,  4,  4,  4, // 24 Y
    31,  1,  2,  4,  8, 16, 31, // 25 Z
    14, 17, 19, 21, 25, 17, 14, // 26 0
     4, 12,  4,  4,  4,  4, 14, // 27 1
    14, 17,  1,  2,  4,  8, 31, // 28 2
    31,  2,  4,  2,  1, 17, 14, // 29 3
     2,  6, 10, 18, 31,  2,  2, // 30 4
    31, 16, 30,  1,  1, 17, 14, // 31 5
     6,  8, 16, 30, 17, 17, 14, // 32 6
    31,  1,  2,  4,  8,  8,  8, // 33 7
    14, 17, 17, 14, 17, 17, 14, // 34 8
    14, 17, 17, 15,  1,  2, 12, // 35 9
     0,  0,  0,  0,  0,  0,  0, // 36 space
     0,  0,  0, 31,  0,  0,  0, // 37 -
     4,  4,  4,  4,  4,  0,  4, // 38 !
     0,  0,  0,  0,  0, 12, 12, // 39 .
    14, 17,  1,  2,  4,  0,  4, // 40 ?
     0, 12, 12,  0, 12, 12,  0, // 41 :
     1,  2,  2,  4,  8,  8, 16, // 42 /
    25, 26,  2,  4,  8, 11, 19, // 43 %
     0,  4,  4, 31,  4,  4,  0, // 44 +
    12, 18, 18, 12,  0,  0,  0  // 45 degree
);

const int GLYPH_DIGIT0 = 26;
const int GLYPH_POINT  = 39;
const int GLYPH_DEGREE = 45;
const int GLYPH_C = 2;
const int GLYPH_E = 4;
const int GLYPH_N = 13;
const int GLYPH_W = 22;

const int REC[3] = int[3]( 17, 4, 2 );

const vec3 IRON[16] = vec3[16](
    vec3( 0.009, 0.029, 0.201 ),
    vec3( 0.019, 0.051, 0.326 ),
    vec3( 0.031, 0.064, 0.371 ),
    vec3( 0.046, 0.077, 0.407 ),
    vec3( 0.068, 0.089, 0.434 ),
    vec3( 0.095, 0.102, 0.455 ),
    vec3( 0.137, 0.118, 0.480 ),
    vec3( 0.215, 0.143, 0.483 ),
    vec3( 0.395, 0.207, 0.409 ),
    vec3( 0.786, 0.369, 0.219 ),
    vec3( 0.872, 0.453, 0.199 ),
    vec3( 0.898, 0.529, 0.212 ),
    vec3( 0.915, 0.606, 0.233 ),
    vec3( 0.932, 0.687, 0.257 ),
    vec3( 0.950, 0.768, 0.280 ),
    vec3( 0.973, 0.869, 0.323 )
);

// Stops i and i + 1 are picked by comparisons with constant indices: a constant array read at
// an index that differs from pixel to pixel is a memory gather on software renderers.
vec3 IRON_at( float x )
{
    float f = clamp( x, 0.0, 1.0 ) * 15.0;
    int i = min( int( f ), 14 );
    vec3 lo = IRON[0];
    vec3 hi = IRON[1];
    for ( int k = 1; k < 15; ++k )
    {
        lo = i >= k ? IRON[k] : lo;
        hi = i >= k ? IRON[k + 1] : hi;
    }
    return mix( lo, hi, f - float( i ) );
}

vec3 ironbow( float x ) { return IRON_at( x ); }

// Pixel of a glyph; lp spans a 6 x 8 cell (one spacing column right, one spacing row below).
float glyph57( vec2 lp, int code )
{
    if ( lp.x < 0.0 || lp.y < 0.0 || lp.x >= 1.0 || lp.y >= 1.0 ) return 0.0;
    ivec2 c = ivec2( floor( lp * vec2( 6.0, 8.0 ) ) );
    if ( c.x > 4 || c.y < 1 || c.y > 7 ) return 0.0;
    return float( ( FONT57[7 * code + ( 7 - c.y )] >> ( 4 - c.x ) ) & 1 );
}

// Position in a row of glyph cells: x counts cells from org, y runs 0..1 up the cell.
vec2 cellPos( vec2 P, vec2 org, vec2 cell ) { return ( P - org ) / cell; }

bool inCells( vec2 q, float count )
{
    return q.y >= 0.0 && q.y < 1.0 && q.x >= 0.0 && q.x < count;
}

int digitCode( int value, int divisor ) { return GLYPH_DIGIT0 + ( value / divisor ) % 10; }

// v as "dd.d" followed by the degree sign and C.
float numC( vec2 P, vec2 org, float h, float v )
{
    vec2 q = cellPos( P, org, vec2( 0.75 * h, h ) );
    if ( !inCells( q, 6.0 ) ) return 0.0;
    int ci = int( q.x );
    int iv = int( max( floor( 10.0 * v + 0.5 ), 0.0 ) );
    int code = ci == 0 ? digitCode( iv, 100 )
             : ci == 1 ? digitCode( iv, 10 )
             : ci == 2 ? GLYPH_POINT
             : ci == 3 ? digitCode( iv, 1 )
             : ci == 4 ? GLYPH_DEGREE
             : GLYPH_C;
    return glyph57( vec2( fract( q.x ), q.y ), code );
}

float tRec( vec2 P, vec2 org, float h )
{
    vec2 q = cellPos( P, org, vec2( 0.75 * h, h ) );
    if ( !inCells( q, 3.0 ) ) return 0.0;
    return glyph57( vec2( fract( q.x ), q.y ), REC[int( q.x )] );
}

// ---------------------------------------------------------------- HUD
// All HUD geometry is in P space at the undisplaced screen position. White
// elements return a coverage that the caller collects by maximum.

struct Hud
{
    vec2 P;
    float A;       // aspect
    float px;      // one pixel
    float lw;      // line half-width
    float h;       // text height
};

// The brand rows whose boxes hold P, noted while the HUD is laid out and read once at
// the end: each read is a texture lookup, and a pixel lies in at most two rows' boxes
// (the title's two lines touch, the blocks stand apart), so two reads serve them all.
struct TextHits
{
    int count;
    int k0;
    vec2 q0;
    int k1;
    vec2 q1;
};

TextHits noText() { return TextHits( 0, -1, vec2( 0.0 ), -1, vec2( 0.0 ) ); }

// Row k drawn with its left end at org (height h), as brandL places it.
void textL( inout TextHits t, int k, vec2 P, vec2 org, float h )
{
    vec2 q = ( P - org ) / h;
    if ( !brandCovers( k, q ) ) return;
    if ( t.count == 0 ) { t.k0 = k; t.q0 = q; }
    else if ( t.count == 1 ) { t.k1 = k; t.q1 = q; }
    t.count += 1;
}

// Right end at org, as brandR places it; centred on org, as brandC places it.
void textR( inout TextHits t, int k, vec2 P, vec2 org, float h ) { textL( t, k, P, org - vec2( brandW( k ) * h, 0.0 ), h ); }
void textC( inout TextHits t, int k, vec2 P, vec2 org, float h ) { textL( t, k, P, org - vec2( brandW( k ) * h * 0.5, 0.0 ), h ); }

float textInk( TextHits t ) { return max( brandInk( t.k0, t.q0 ), brandInk( t.k1, t.q1 ) ); }

// Stacked brand rows first..first+count-1, the top one at org0, each next one
// pitch lower. Rows never overlap (pitch > h), so only the row whose pitch band
// holds P can draw: it is noted directly instead of walking every row.
void textRows( Hud H, inout TextHits t, int first, int count, vec2 org0, float h, float pitch, bool alignRight )
{
    float band = floor( ( org0.y + h - H.P.y ) / pitch );
    if ( band < 0.0 || band >= float( count ) ) return;
    int k = int( band );
    vec2 org = org0 - vec2( 0.0, pitch * band );
    if ( alignRight ) textR( t, first + k, H.P, org, h );
    else textL( t, first + k, H.P, org, h );
}

float cornerMarks( Hud H )
{
    vec2 cq = min( H.P, vec2( H.A, 1.0 ) - H.P ) - 0.03;
    float lo = min( cq.x, cq.y );
    return ( abs( lo ) <= H.lw && max( cq.x, cq.y ) <= 0.035 ) ? 0.7 : 0.0;
}

// Boxed two-line title, dotted rule and marker, top centre.
float titleBlock( Hud H, inout TextHits t )
{
    float h = H.h;
    vec2 tc = vec2( H.A * 0.5, 1.0 - 0.05 - h );
    float ry = tc.y - 1.6 * h;
    float tw = max( brandW( 0 ), brandW( 1 ) ) * h;
    vec2 d = H.P - tc;
    // Nothing of the block reaches beyond its frame (top), its marker (bottom)
    // or the wider of frame and rule (sides).
    float bottom = min( ry - max( 0.018, 1.1 * H.px ), tc.y - 0.9 * h - H.lw );
    if ( d.y > h + H.lw || H.P.y < bottom
      || abs( d.x ) > max( tw * 0.5 + 0.4 * h + H.lw, 0.075 ) ) return 0.0;

    float ink = 0.0;
    if ( d.y >= -0.9 * h )
    {
        textC( t, 0, H.P, tc, h );
        textC( t, 1, H.P, tc - vec2( 0.0, 0.9 * h ), h );
    }
    if ( tw >= 0.001 )
    {
        vec2 bq = abs( H.P - vec2( tc.x, tc.y + 0.05 * h ) ) - vec2( tw * 0.5 + 0.4 * h, 0.95 * h );
        ink = max( ink, 1.0 - fxSmoothstep( 0.0, H.lw, abs( max( bq.x, bq.y ) ) ) );
    }
    if ( abs( H.P.y - ry ) <= 1.1 * H.px && abs( d.x ) <= 0.075 && fract( d.x / 0.009 ) <= 0.3 )
        ink = max( ink, 0.8 );
    vec2 m = H.P - vec2( tc.x, ry - 0.012 );
    if ( m.y >= -0.006 && m.y <= 0.0 && 1.6 * abs( m.x ) <= m.y + 0.006 )
        ink = 1.0;
    return ink;
}

// The "With Text" logo, left of the title frame and centred on it.
vec4 titleLogo( Hud H )
{
    float h = H.h;
    vec2 tc = vec2( H.A * 0.5, 1.0 - 0.05 - h );
    float tw = max( brandW( 0 ), brandW( 1 ) ) * h;
    return brandLogoBeside( H.P, vec2( tc.x - tw * 0.5 - 0.4 * h, tc.y - 0.45 * h ), h );
}

float readoutHeight( Hud H ) { return 1.15 * H.h; }

float readoutTop( Hud H ) { return 1.0 - 0.115 - 0.81 * readoutHeight( H ); }

// Left block: the first line stands one line height apart from the other four.
void leftReadouts( Hud H, inout TextHits t )
{
    float hi = readoutHeight( H );
    vec2 lo0 = vec2( 0.04, readoutTop( H ) );
    if ( H.P.x < lo0.x ) return;
    if ( H.P.y >= lo0.y ) textL( t, 2, H.P, lo0, hi );
    else textRows( H, t, 3, 4, lo0 - vec2( 0.0, 2.2 * hi ), hi, 1.2 * hi, false );
}

void rightReadouts( Hud H, inout TextHits t )
{
    float hi = readoutHeight( H );
    vec2 ro0 = vec2( H.A - 0.04, readoutTop( H ) );
    if ( H.P.x > ro0.x ) return;
    textRows( H, t, 7, 3, ro0, hi, 1.2 * hi, true );
}

// Anchor of the REC indicator, below the right block.
vec2 recAnchor( Hud H )
{
    float hi = readoutHeight( H );
    return vec2( H.A - 0.04, readoutTop( H ) ) - vec2( 0.0, 1.2 * hi * 3.0 + 1.3 * hi );
}

float recWord( Hud H )
{
    return tRec( H.P, recAnchor( H ) - vec2( 2.25 * H.h, 0.0 ) + vec2( 0.0, 0.1 * H.h ), 0.8 * H.h );
}

// The blinking dot keeps full strength whatever the HUD opacity.
vec4 recDot( Hud H )
{
    float h = H.h;
    float rd = distance( H.P, recAnchor( H ) - vec2( 2.25 * h + 0.7 * h, -0.42 * h ) );
    float disc = 1.0 - fxSmoothstep( 0.22 * h, 0.22 * h + H.px, rd );
    float blink = 0.55 + 0.45 * step( 0.5, fract( 0.8 * time ) );
    return vec4( 0.95, 0.95, 0.95, 1.0 ) * disc * blink;
}

vec2 lockCorner( Hud H ) { return vec2( 0.04, 0.045 + 4.0 * 1.1 * H.h + 0.6 * H.h ); }

// Ring with a cross-hair through it; where the two cross they add.
float lockIcon( Hud H )
{
    float h = H.h;
    vec2 ic = lockCorner( H ) + vec2( 0.6 * h, 0.5 * h );
    vec2 d = abs( H.P - ic );
    if ( max( d.x, d.y ) > 0.75 * h + H.lw ) return 0.0;
    float ld = length( H.P - ic );
    float ring = 1.0 - fxSmoothstep( 0.0, H.lw, abs( ld - 0.5 * h ) );
    float hair = ( 1.0 - fxSmoothstep( 0.0, H.lw, min( d.x, d.y ) ) )
               * ( ld >= 0.25 * h && ld <= 0.75 * h ? 1.0 : 0.0 );
    return ring + hair;
}

void lockText( Hud H, inout TextHits t )
{
    float h = H.h;
    vec2 org0 = lockCorner( H ) + vec2( 1.6 * h, 0.35 * h );
    if ( H.P.x < org0.x ) return;
    textRows( H, t, 10, 2, org0, 0.85 * h, 0.9 * h, false );
}

// Settings block, bottom left; its last row sits on y = 0.045.
void settingsBlock( Hud H, inout TextHits t )
{
    float h = H.h;
    vec2 org0 = vec2( 0.04, 0.045 + 1.1 * h * 3.0 );
    if ( H.P.x < org0.x ) return;
    textRows( H, t, 12, 4, org0, 0.85 * h, 1.1 * h, false );
}

// Compass labels W NW N NE E: first letter, and the second one of a pair (-1 for none).
const int COMPASS_FIRST[5] = int[5]( GLYPH_W, GLYPH_N, GLYPH_N, GLYPH_N, GLYPH_E );
const int COMPASS_SECOND[5] = int[5]( -1, GLYPH_W, -1, GLYPH_E, -1 );

// The label nearest to P, centred on its x: a single letter fills one cell, a
// pair one cell either side of x.
float compassLabel( vec2 P, float A, float hl )
{
    // Labels are 0.0625 apart and far narrower, so only the nearest can draw.
    float slot = clamp( floor( ( P.x - A * 0.5 ) / 0.0625 + 0.5 ), -2.0, 2.0 );
    int k = int( slot ) + 2;
    vec2 cell = vec2( 0.68 * hl, 0.9 * hl );
    bool pair = COMPASS_SECOND[k] >= 0;
    float x = A * 0.5 + slot * 0.0625;
    vec2 q = cellPos( P, vec2( x - ( pair ? 1.0 : 0.5 ) * cell.x, 0.074 ), cell );
    if ( !inCells( q, pair ? 2.0 : 1.0 ) ) return 0.0;
    return glyph57( vec2( fract( q.x ), q.y ), q.x < 1.0 ? COMPASS_FIRST[k] : COMPASS_SECOND[k] );
}

// Compass scale, its letters W NW N NE E at a fixed size, and the frame around N.
float compass( Hud H )
{
    const float hl = 0.021;
    vec2 cp = H.P - vec2( H.A * 0.5, 0.06 );
    float top = 0.014 + 0.95 * hl + 2.0 * H.lw;
    float bottom = min( -H.px, 0.014 - 0.15 * hl - 2.0 * H.lw );
    if ( abs( cp.x ) >= max( 0.19, 0.5 * hl + 2.0 * H.lw ) || cp.y < bottom || cp.y > top ) return 0.0;

    float ink = 0.0;
    if ( abs( cp.x ) < 0.19 )
    {
        bool onTick = abs( fract( cp.x / 0.0125 + 0.5 ) - 0.5 ) * 0.0125 <= 0.7 * H.px;
        bool major = abs( fract( cp.x / 0.0625 + 0.5 ) - 0.5 ) <= 0.05;
        float tick = ( onTick && cp.y >= 0.0 && cp.y <= ( major ? 0.012 : 0.006 ) ) ? 1.0 : 0.0;
        ink = 0.85 * tick + ( abs( cp.y ) <= 0.6 * H.px ? 0.85 : 0.0 );
    }

    ink = max( ink, 0.85 * compassLabel( H.P, H.A, hl ) );

    vec2 nb = abs( H.P - vec2( H.A * 0.5, 0.074 + 0.4 * hl ) ) - vec2( 0.5 * hl, 0.55 * hl );
    return max( ink, 0.85 * ( 1.0 - fxSmoothstep( 0.0, H.lw, abs( max( nb.x, nb.y ) ) ) ) );
}

// Colour bar, cold at the bottom, hot at the top; premultiplied.
vec4 colourScale( Hud H )
{
    vec2 cs = H.P - vec2( H.A - 0.075, 0.1 );
    if ( cs.x <= 0.0 || cs.x >= 0.007 || cs.y <= 0.0 || cs.y >= 0.2 ) return vec4( 0.0 );
    return vec4( ironbow( cs.y / 0.2 ), 1.0 ) * HUD;
}

// Degree labels 40 35 30 25 20 beside the colour bar.
float colourScaleLabels( Hud H )
{
    vec2 cell = vec2( 0.6 * H.h, 0.8 * H.h );
    float x0 = H.A - 0.063;
    float yTop = 0.3 - 0.35 * H.h;
    if ( H.P.x < x0 || H.P.x >= x0 + 2.0 * cell.x
      || H.P.y < yTop - 0.2 || H.P.y >= yTop + cell.y ) return 0.0;
    float ink = 0.0;
    for ( int k = 0; k < 5; ++k )
    {
        vec2 q = cellPos( H.P, vec2( x0, yTop - 0.05 * float( k ) ), cell );
        if ( !inCells( q, 2.0 ) ) continue;
        int tv = 40 - 5 * k;
        int code = q.x < 1.0 ? digitCode( tv, 10 ) : digitCode( tv, 1 );
        ink = max( ink, glyph57( vec2( fract( q.x ), q.y ), code ) );
    }
    return 0.85 * ink;
}

// Head of tracked body i: the bracket's centre (xy) and half-size (z), in P space.
vec3 bodyHead( int i )
{
    vec2 lo = toP( blobBox[i].xy );
    vec2 hi2 = toP( blobBox[i].zw );
    float hw = clamp( min( ( hi2.x - lo.x ) * 0.2, ( hi2.y - lo.y ) * 0.085 ), 0.015, 0.06 );
    return vec3( ( lo.x + hi2.x ) * 0.5, hi2.y - 1.05 * hw, hw );
}

// Origin of body i's temperature, right of its bracket, for text height th.
vec2 bodyLabelOrigin( Hud H, vec3 head, float th ) { return head.xy + vec2( head.z + 0.4 * H.h, head.z - th ); }

float bodyLabel( Hud H, int i )
{
    if ( i < 0 ) return 0.0;
    float th = 0.9 * H.h;
    float id = blobInfo[i].y;
    float tv = 36.2 + 0.8 * hash11( id * 1.37 ) + 0.1 * sin( 0.7 * time + id );
    return blobInfo[i].x * numC( H.P, bodyLabelOrigin( H, bodyHead( i ), th ), th, tv );
}

// Head bracket and body temperature of every tracked body. The loop only finds which
// labels cover P; at most two of them are drawn (three labels overlapping at one pixel
// would take heads nearly on top of each other), so the text is set up once, not per body.
// The loop runs to the body count, not to MAXB with a break: a loop of constant length is
// unrolled by the compiler, and a renderer without real branches then works through all
// MAXB bodies for every pixel. The plugin draws this into the HUD layer's green channel every
// frame, only near the bodies (FX_BODY_INK_PASS, with FX_HUD_LAYER_PASS), and the main pass
// reads it back with the static strokes.
float trackedBodies( Hud H )
{
    float ink = 0.0;
    int labelA = -1;
    int labelB = -1;
    float th = 0.9 * H.h;
    int bodies = min( blobCount, MAXB );
    for ( int i = 0; i < bodies; ++i )
    {
        float fade = blobInfo[i].x;
        if ( fade < 0.02 ) continue;
        vec3 head = bodyHead( i );
        vec2 aq = abs( H.P - head.xy );
        if ( abs( max( aq.x, aq.y ) - head.z ) <= H.lw && min( aq.x, aq.y ) >= 0.55 * head.z )
            ink = max( ink, fade );
        if ( inCells( cellPos( H.P, bodyLabelOrigin( H, head, th ), vec2( 0.75 * th, th ) ), 6.0 ) )
        {
            if ( labelA < 0 ) labelA = i;
            else labelB = i;
        }
    }
    return max( ink, max( bodyLabel( H, labelA ), bodyLabel( H, labelB ) ) );
}

// The HUD's frame at the undisplaced screen position of this pixel.
Hud hudFrame()
{
    Hud H;
    H.P = toP( fxUV0 / maxUV );
    H.A = ASPECT();
    H.px = PX();
    H.lw = 1.2 * H.px;
    // Any host value draws: every text divides by this height, so below 0.3 (NaN too) it is 0.3
    // and above 3 it is 3.
    H.h = 0.021 * ( Text_Size > 0.3 ? min( Text_Size, 3.0 ) : 0.3 );
    return H;
}

// Coverage of the HUD's white strokes but the tracked bodies' (collected by maximum, not
// limited to 1): all the layout and text reads of the HUD, and it changes only with the texts,
// Text_Size and the frame size. The plugin draws it into the red channel of a layer of its own
// when one of those changes (FX_HUD_LAYER_PASS) and the main pass reads it back.
float staticInk( Hud H )
{
    TextHits text = noText();
    float ink = cornerMarks( H );
    ink = max( ink, titleBlock( H, text ) );
    leftReadouts( H, text );
    rightReadouts( H, text );
    ink = max( ink, recWord( H ) );
    ink = max( ink, lockIcon( H ) );
    lockText( H, text );
    settingsBlock( H, text );
    ink = max( ink, textInk( text ) );
    ink = max( ink, compass( H ) );
    return max( ink, colourScaleLabels( H ) );
}

#ifndef FX_HUD_LAYER_PASS
uniform sampler2D hudLayerTex;  // staticInk in r, trackedBodies in g, at the size of this draw
uniform float hudLayerOn;       // 0 when no layer could be made: the strokes are left out

// The layer's coverage under this pixel, static strokes and bodies alike, in one read; 0 while
// it is off.
float layerInk()
{
    if ( hudLayerOn < 0.5 ) return 0.0;
    ivec2 size = textureSize( hudLayerTex, 0 );
    vec2 ink = texelFetch( hudLayerTex, clamp( ivec2( fxUV0 / maxUV * vec2( size ) ), ivec2( 0 ), size - 1 ), 0 ).rg;
    return max( ink.r, ink.g );
}

// The whole HUD as one premultiplied layer, in drawing order.
vec4 hudLayer()
{
    Hud H = hudFrame();
    vec4 hud = over( titleLogo( H ), vec4( 0.0 ) );
    hud = over( recDot( H ), hud );
    hud = over( colourScale( H ), hud );
    float ink = layerInk();
    // Where strokes add (cross-hair over ring, tick over baseline) the white stays a coverage.
    return over( vec4( vec3( 0.93 ), 1.0 ) * min( ink, 1.0 ) * HUD, hud );
}
#endif

// ---------------------------------------------------------------- picture

#ifndef FX_HUD_LAYER_PASS
void natureMain()
{
    SETUP
    // The input under the pixel is read once, for the mask and the final blend alike.
    float m = maskOf( s4 );
    // The person reads hotter than its brightness alone.
    float v = contrastF( 0.6 * L + 0.45 * m, Contrast );
    vec3 col = ironbow( v );
    float glow = Edge * 0.4 * m;
#ifndef FX_OFF_EDGE_GLOW
    if ( glow > 0.0 )
        col += ironbow( 0.9 ) * fxSmoothstep( 0.15, 0.5, edgeMag( uv, 1.5 ) ) * glow;
#endif
    float alpha = max( max( a, m ), Background );
#ifndef FX_OFF_HUD
    if ( HUD > 0.0 )
        hudOver( col, alpha, hudLayer() );
#endif
    fragColor = finish( col, alpha, uv, s4 );
}

#endif

void fxMainNX7()
{
#if defined( FX_BODY_INK_PASS )
    fragColor = vec4( 0.0, trackedBodies( hudFrame() ), 0.0, 1.0 );
#elif defined( FX_HUD_LAYER_PASS )
    fragColor = vec4( staticInk( hudFrame() ), 0.0, 0.0, 1.0 );
#else
    float t = time;
    vec2 u0 = fxUV / maxUV;
    // Rising heat haze displaces the picture, not the HUD.
    fxUV += vec2( sin( 55.0 * u0.y - 4.0 * t ) * 0.0012 + sin( 23.0 * u0.y + 2.3 * t ) * 0.0008,
                  sin( 31.0 * u0.x + 3.1 * t ) * 0.0006 ) * maxUV;
    natureMain();

    // Sensor noise in 2 x 2 pixel blocks, new 30 times a second.
    float n = fract( sin( dot( floor( gl_FragCoord.xy / 2.0 ) + floor( 30.0 * t ),
                               vec2( 12.9898, 78.233 ) ) ) * 43758.5453 );
    fragColor.rgb *= 0.95 + 0.07 * n;

    // Scan line, up the frame once every 4 seconds.
    float sy = ( u0.y - fract( 0.25 * t ) ) * 40.0;
    fragColor.rgb += fragColor.a * 0.07 * exp( -sy * sy );
    fragColor.rgb = clamp( fragColor.rgb, vec3( 0.0 ), vec3( fragColor.a ) );
#endif
}

// Generic entry point: runs the effect (renamed fxMainNX7) between the
// framework's steps. The FX_ switches are set per effect when the text is assembled;
// an FX_OFF_ line in front of it leaves out a step its parameters switch off.
void main()
{
    vec2 uv0 = i_uv / maxUV;
    fxUV = i_uv;
    fxUV0 = i_uv;
#if FX_GENERIC_INERTIA
    if (Inertia > 0.0) {
        // The effect rides the body with lag and overshoot; the displacement is
        // low-passed so the body moves as one piece.
        vec2 Dm;
#ifdef FX_INERTIA_PREFILTERED
        Dm = texture(inertiaField, clamp(uv0, 0.0, 1.0)).rg;
#else
        if (fxInertiaPre > 0.5) {
            Dm = texture(inertiaField, clamp(uv0, 0.0, 1.0)).rg;
        } else {
            Dm = vec2(0.0);
            for (int k = 0; k < 9; ++k) {
                float angle = 2.39996 * float(k);
                float radius = k == 0 ? 0.0 : 0.04 * fxSqrt(float(k) / 8.0);
                vec2 offset = vec2(cos(angle) * radius * resolution.y / resolution.x, sin(angle) * radius);
                Dm += inertiaD(uv0 + offset) * (k == 0 ? 2.0 : 1.0);
            }
            Dm /= 10.0;
        }
#endif
        float dl = length(Dm);
        if (dl > 0.02) Dm *= 0.02 / dl;
        Dm *= fxSmoothstep(0.0015, 0.005, dl);   // no micro-jitter at rest
        fxUV = i_uv - Dm * Inertia * maxUV;
    }
#endif
    fxMainNX7();
#if FX_MAKE_3D && !defined(FX_OFF_STUDIO_3D)
    if (Studio_3D > 0.001) {
        fragColor = make3DPM(fragColor, uv0, Studio_3D * 0.9, Studio_3D * 0.6, Studio_3D * 0.7);
    }
#endif
#if FX_MOTION_REVEAL && !defined(FX_OFF_MOTION_REVEAL)
    if (Motion_Mode > 0.5 && Motion > 0.001) {
        // Only what moves shows the effect; the rest shows the input, in proportion to Motion.
        float mv = fxSmoothstep(0.02, 0.5, texture(revealField, i_uv).r);
        fragColor = mix(srcPM(uv0), fragColor, mix(1.0, mv, Motion));
    }
#endif
#if FX_BRAND
    fragColor = brandScreen(fragColor, uv0);
#endif
}
