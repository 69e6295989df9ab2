#define FX_STATE 1
vec2 fxUV;
vec2 fxUV0;
uniform sampler2D revealField;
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
vec4 fxPre(vec2 uv) { return fxPow(srcPM(uv), vec4(2.0)); }
vec4 fxState(vec2 uv) { return mix(stateAt(uv), preAt(uv), fxSmoothstep(0.0, 1.0, stateDt)); }
void fxUnusedMainNX7() { fragColor = outPM(srcRGB(i_uv), maskAt(i_uv)); }

void main() { fragColor = clamp( fxState( i_uv / maxUV ), vec4( 0.0 ), vec4( 65000.0 ) ); }
