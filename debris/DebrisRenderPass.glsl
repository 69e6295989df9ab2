#version 410 core
// The effect picture composed with the debris pieces: each piece projected by the camera,
// drawn in its material's shape from its atlas tile, lit by the key light and by light bounced
// from the picture around it, blurred along its motion, fluttered, softened by depth and
// melted at the end of its life. Pieces flying at the camera pass in front of the picture, the
// others show only where it is not opaque; emissive materials glow and a soft contact shadow
// darkens the floor. Drawn over the bins that list pieces; only the pieces listed for the
// pixel's bin are visited, in order.
#include "debris/DebrisPiece.glsl"
uniform sampler2D fxTex;     // the effect's finished picture, premultiplied
uniform sampler2D atlasTex;  // the pictures the pieces were cut from
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform sampler2D binTex;  // pieces near each bin, one bit each
uniform vec2 binSize;      // one bin in uv
uniform float lastDt;
uniform float aspect;
uniform float ptime;
// The material: uniforms here, constants of the same names in the programs the pass builds
// for each material (DEBRIS_MATERIAL), so that a pixel pays only for what its material uses.
#ifndef DEBRIS_MATERIAL
uniform float mLife;
uniform float mStretch;
uniform float mExpand;
uniform float mTwinkle;
uniform float mAdditive;
uniform float mQuant;
uniform float mFlutA;
uniform float mFlutW;
uniform int mShape;
#endif
in vec2 uv;
out vec4 fragColor;

const vec3 Lk = vec3(-0.4472, 0.6202, 0.6202);  // the studio key light
const vec2 kTiles = vec2(12.0, 8.0);
const float kPi = 3.14159;
const vec3 kWhite = vec3(1.0);

vec3 unpm(vec4 c, vec3 d)
{
    return c.a > 1e-3 ? c.rgb / c.a : d;
}

vec4 atlasAt(vec2 tile, vec2 t)
{
    return texture(atlasTex, (tile + t) / kTiles);
}

float angleOf(vec2 v)
{
    return dot(v, v) > 0.0 ? atan(v.y, v.x) : 0.0;
}

float specular(vec3 n, float power)
{
    return pow(max(dot(reflect(-Lk, n), vec3(0.0, 0.0, 1.0)), 0.0), power);
}

// Everything a piece's look depends on besides its shape.
struct Piece {
    int i;
    float ph;     // phase seed
    float age;    // seconds since spawning
    float sz;     // drawn size
    vec2 dp;      // pixel from the piece's centre, P space
    vec2 l;       // pixel in the piece's own frame, in sizes
    vec2 lf;      // l with the tilt's foreshortening undone
    float fore;   // foreshortening
    vec2 vP;      // projected velocity
    float spd;
    float blurLen;
    vec2 tile;    // atlas tile
};

// A shape's coverage m, colour c (premultiplied), emissive share and visible side face.
struct Look {
    float m;
    vec4 c;
    float emissive;
    float thick;
    vec3 n;
    float dif;
    float backside;
};

// The pixel in a frame along the piece's motion, in sizes.
vec2 alongMotion(Piece p, vec2 e)
{
    return vec2(dot(p.dp, e), e.x * p.dp.y - e.y * p.dp.x) / p.sz;
}

Look shapeLook(Piece p, Look k, vec3 env)
{
    vec2 tuv = clamp(p.lf * 0.5 + 0.5, 0.02, 0.98);
    vec2 centre = vec2(0.5);
    if (mShape == 0) {  // irregular flake
        float th = angleOf(p.lf);
        float rr = 0.72 + 0.14 * sin(3.0 * th + p.ph) + 0.08 * sin(5.0 * th + 1.7 * p.ph);
        float r = length(p.lf);
        k.m = 1.0 - smoothstep(rr - 0.06, rr, r);
        k.thick = 0.35 * smoothstep(rr - 0.12 - 0.25 * (1.0 - p.fore), rr - 0.04, r);
        k.c = atlasAt(p.tile, tuv);
    } else if (mShape == 1) {  // cut shard, a regular polygon
        float nn = 3.0 + floor(3.0 * fract(0.37 * p.ph));
        float th = angleOf(p.lf) + p.ph;
        float r = length(p.lf);
        float rp = cos(kPi / nn) / cos(mod(th, 2.0 * kPi / nn) - kPi / nn);
        k.m = 1.0 - smoothstep(0.82 * rp - 0.03, 0.82 * rp, r);
        k.thick = smoothstep(0.82 * rp - 0.1 - 0.35 * (1.0 - p.fore), 0.82 * rp - 0.02, r);
        k.c = atlasAt(p.tile, tuv);
        k.c.rgb += 0.3 * k.thick * k.c.a;  // the polished edge catches light
    } else if (mShape == 2) {  // leaf
        float w = 0.42 * pow(max(1.0 - p.lf.y * p.lf.y, 0.0), 0.7);
        k.m = (1.0 - smoothstep(w - 0.05, w, abs(p.lf.x))) * (abs(p.lf.y) <= 1.0 ? 1.0 : 0.0);
        k.thick = 0.25 * smoothstep(w - 0.1, w - 0.02, abs(p.lf.x));
        k.c = atlasAt(p.tile, tuv);
        k.c.rgb *= 0.85 + 0.3 * smoothstep(-0.4, 0.4, p.lf.x);
        k.c.rgb += vec3(0.12, 0.14, 0.05) * exp(-90.0 * p.lf.x * p.lf.x) * k.c.a;  // the midrib
    } else if (mShape == 3) {  // droplet, a little sphere
        vec2 e = p.spd > 1e-4 ? p.vP / p.spd : vec2(0.0, -1.0);
        vec2 q = alongMotion(p, e);
        q.x /= 1.0 + 8.0 * mStretch * p.spd + p.blurLen;
        k.m = 1.0 - smoothstep(0.85, 1.0, length(q));
        vec3 body = unpm(atlasAt(p.tile, centre), vec3(0.6));
        vec3 nd = vec3(0.9 * q, sqrt(max(1.0 - 0.81 * dot(q, q), 0.0)));
        float fr = pow(1.0 - nd.z, 3.0);
        vec3 colour = mix(1.05 * body + 0.08, env + 0.6 * body + 0.25, fr) + kWhite * specular(nd, 50.0) * 1.6;
        float alpha = 0.85 + 0.15 * fr;
        k.c = vec4(colour * alpha, alpha);
        k.n = nd;
        k.dif = 1.0;
        k.backside = 1.0;
    } else if (mShape == 4) {  // small cloud, three soft lobes rolling about each other
        float rot = p.age * (0.6 + 0.4 * fract(p.ph));
        vec2 o1 = 0.45 * vec2(cos(p.ph + rot), sin(p.ph + rot));
        vec2 o2 = 0.4 * vec2(cos(1.7 * p.ph - rot), sin(1.7 * p.ph - rot));
        vec2 d1 = p.l - o1;
        vec2 d2 = p.l - o2;
        k.m = 0.32 * (exp(-2.2 * dot(p.l, p.l)) + 0.7 * exp(-3.0 * dot(d1, d1)) + 0.6 * exp(-3.5 * dot(d2, d2)));
        k.c = vec4(unpm(atlasAt(p.tile, clamp(0.15 * p.l + 0.5, 0.02, 0.98)), vec3(0.5)), 1.0);
        k.emissive = mAdditive;
    } else if (mShape == 5) {  // twinkling star
        float tw = 0.55 + 0.45 * sin(ptime * (14.0 + 10.0 * fract(p.ph)) + 5.0 * p.ph);
        vec2 l = p.l;
        k.m = (exp(-14.0 * dot(l, l)) +
               0.5 * (exp(-22.0 * abs(l.x)) * exp(-1.5 * l.y * l.y) + exp(-22.0 * abs(l.y)) * exp(-1.5 * l.x * l.x))) *
              mix(1.0, tw, mTwinkle);
        k.c = vec4(1.6 * mix(unpm(atlasAt(p.tile, centre), kWhite), kWhite, 0.35), 1.0);
        k.emissive = 1.0;
    } else if (mShape == 6) {  // spark streak, cooling from white through orange to red
        vec2 e = p.spd > 1e-4 ? p.vP / p.spd : vec2(0.0, 1.0);
        vec2 q = alongMotion(p, e);
        float len = 1.0 + 14.0 * mStretch * p.spd + p.blurLen;
        float along = clamp(q.x / len, -1.0, 0.3);
        k.m = exp(-6.0 * q.y * q.y) * smoothstep(-1.0, -0.2, along) * (1.0 - smoothstep(0.0, 0.3, q.x / len)) *
              mix(1.0, 0.7 + 0.3 * sin(30.0 * ptime + 7.0 * p.ph), mTwinkle);
        float cool = smoothstep(0.0, 1.0, p.age / max(mLife, 1e-3));
        vec3 hot = 1.8 * mix(unpm(atlasAt(p.tile, centre), vec3(1.0, 0.7, 0.3)), vec3(1.0, 0.95, 0.8), 0.4);
        k.c = vec4(mix(hot, vec3(1.0, 0.35, 0.08), 0.6 * cool), 1.0);
        k.emissive = 1.0;
    } else if (mShape == 7) {  // grain
        k.m = 1.0 - smoothstep(0.7, 1.0, length(p.l));
        k.c = vec4(unpm(atlasAt(p.tile, centre), vec3(0.7)) * (0.8 + 0.4 * h21(float(p.i), 3.0)), 1.0);
    } else {  // pixel
        vec2 lq = p.dp / p.sz;
        float reach = max(abs(lq.x), abs(lq.y));
        k.m = reach <= 0.7 ? 1.0 : 0.0;
        k.thick = reach >= 0.55 ? 0.4 : 0.0;
        k.c = atlasAt(p.tile, clamp(0.5 * lq + 0.5, 0.02, 0.98));
    }
    return k;
}

void main()
{
    vec4 f = texture(fxTex, uv);
    vec2 P = vec2(uv.x * aspect, uv.y);
    vec4 front = vec4(0.0);
    vec4 back = vec4(0.0);
    vec3 glowF = vec3(0.0);
    vec3 glowB = vec3(0.0);
    float floorShadow = 0.0;
    bool shiny = mShape == 1 || mShape == 3 || mShape == 8;
    bool pixelShape = mShape < 0 || mShape > 7;

    // Light bounced from the picture around the pixel, and from the floor below it.
    vec2 ex = vec2(0.05 / aspect, 0.0);
    vec2 ey = vec2(0.0, 0.05);
    vec4 envS = texture(fxTex, uv + ex) + texture(fxTex, uv - ex) + texture(fxTex, uv + ey) + texture(fxTex, uv - ey);
    vec3 env = unpm(envS / 4.0, vec3(0.0)) * min(envS.a / 4.0 + 0.15, 1.0);
    vec4 floorPicture = texture(fxTex, vec2(uv.x, 0.04));

    // One pass through the loop per listed piece: a loop body costs every pixel of the bin
    // whether or not the piece covers it, so no round is spent on an empty channel.
    uvec4 listed = uvec4(texelFetch(binTex, ivec2(uv / binSize), 0));
    do {
        int channel = listed.x != 0u ? 0 : listed.y != 0u ? 1 : listed.z != 0u ? 2 : 3;
        uint bits = listed[channel];
        if (bits == 0u) break;  // nothing listed: the bin quads do not reach such a pixel
        int i = 24 * channel + findLSB(bits);
        listed[channel] = bits & (bits - 1u);
        PieceState s = pieceState(s0Tex, s1Tex, s2Tex, s3Tex, i);
        float life = s.s1.x;
        float z = s.s3.x;
        Projection pr = projectPiece(s, aspect, lastDt, mStretch, mExpand, mFlutA);

        float hgt = s.s0.y - 0.03;
        if (hgt < 0.2 && uv.y < 0.08) {
            vec2 sp = vec2(P.x - pr.cp.x, (P.y - 0.03) * 5.0);
            floorShadow = max(floorShadow, exp(-dot(sp, sp) / max(2.0 * pr.sz0 * pr.sz0, 1e-6)) *
                                               exp(-12.0 * max(hgt, 0.0)) * (life >= 0.001 ? 0.5 : 0.0));
        }
        if (distance(P, pr.cp) > pr.ext || life <= 0.0) continue;
        if (pixelShape && h21(float(i), floor(15.0 * ptime)) < 0.18) continue;  // pixels flicker

        Piece p;
        p.i = i;
        p.ph = s.s2.y;
        p.age = (1.0 - life) * mLife;
        float endB = 1.0 - smoothstep(0.0, 0.5, life);  // at the end of its life it melts into a blur
        p.sz = pr.sz0 * (1.0 + mExpand * (1.0 - life)) * (1.0 + 0.35 * endB);
        p.vP = pr.vP;
        p.spd = pr.spd;
        p.dp = (P - pr.cp) - vec2(mFlutA / max(mFlutW, 1e-3) * sin(mFlutW * p.age + p.ph), 0.0) * pr.persp;
        // One frame of shutter; droplets and sparks stretch by themselves.
        p.blurLen = pr.spd * lastDt * 0.5 / max(p.sz, 1e-4);
        if (mShape != 3 && mShape != 6 && pr.spd > 1e-4) {
            vec2 e = pr.vP / pr.spd;
            p.dp -= e * dot(p.dp, e) * (1.0 - 1.0 / (1.0 + p.blurLen));
        }
        if (mQuant > 0.5) {  // snapped to a grid of the piece's size
            float q = max(p.sz, 0.004);
            p.dp = P - (floor(pr.cp / q) + 0.5) * q;
        }
        float a = s.s1.z;
        float tilt = s.s3.z;
        if (mFlutW > 0.0) {
            a += 0.7 * sin(mFlutW * p.age + 1.3 * p.ph);
            tilt += 0.9 * sin(0.7 * mFlutW * p.age + p.ph);
        }
        float ct = cos(tilt);
        // Edge-on pieces are foreshortened; leaves glide mostly face-on.
        p.fore = max(abs(ct), mShape == 2 ? 0.38 : 0.2);
        float ca = cos(a);
        float sa = sin(a);
        p.l = vec2(ca * p.dp.x + sa * p.dp.y, -sa * p.dp.x + ca * p.dp.y) / p.sz;
        p.lf = vec2(p.l.x / p.fore, p.l.y);
        p.tile = vec2(float(i % 12), float(i / 12));

        Look k;
        k.m = 0.0;
        k.c = vec4(0.0);
        k.emissive = 0.0;
        k.thick = 0.0;
        k.n = normalize(vec3(ca * sin(tilt), sa * sin(tilt), ct));
        k.dif = abs(dot(k.n, Lk));
        k.backside = ct < 0.0 ? 0.62 : 1.0;
        k = shapeLook(p, k, env);
        float m = k.m;
        vec4 c = k.c;

        if (k.emissive < 0.5 && mShape != 3) {
            vec3 alb = unpm(c, vec3(0.5));
            float nearFloor = exp(-10.0 * max(s.s0.y - 0.03, 0.0));
            vec3 floorBounce = unpm(floorPicture, env) * 0.25 * nearFloor;
            vec3 col = alb * (0.34 + 0.8 * k.dif) * k.backside + env * alb * 0.45 + floorBounce * alb;
            col = mix(col, 0.55 * col, k.thick);
            if (shiny) col += kWhite * specular(k.n, 40.0) * 0.8;
            c = vec4(min(col, 1.0) * c.a, c.a);
        }
        c.rgb *= 0.72 + 0.56 * fract(3.17 * p.ph);  // variety
        if (mShape == 4) {  // gas keeps its mass over a bigger area
            float grown = 1.0 + mExpand * (1.0 - life);
            m /= grown * grown;
        } else if (mShape == 5) {  // inverse-square halo
            m += 0.18 / (1.0 + 10.0 * dot(p.l, p.l));
        }
        float blob = 0.85 * exp(-1.6 * dot(p.lf, p.lf));
        m = mix(m, min(m, blob) + 0.35 * blob, endB) * (1.0 - 0.85 * endB);
        float dof = clamp(0.35 * abs(z), 0.0, 0.6);
        m *= 1.0 - 0.35 * dof;
        if (z > 0.0) c.rgb *= 1.0 - clamp(0.18 * z, 0.0, 0.45);  // far pieces are dimmer
        m *= smoothstep(0.0, 0.3, life) / (1.0 + 0.3 * p.blurLen);
        if (m <= 0.001) continue;

        bool inFront = z < -0.05;  // flying at the camera, it passes in front of the body
        vec3 glow = c.rgb * m * k.emissive;
        c *= 1.0 - k.emissive;
        c *= m;
        if (inFront) {
            glowF += glow;
            front = c + front * (1.0 - c.a);
        } else {
            glowB += glow;
            back = c + back * (1.0 - c.a);
        }
    } while (any(notEqual(listed, uvec4(0u))));

    vec4 gB = vec4(glowB, clamp(max(glowB.r, max(glowB.g, glowB.b)), 0.0, 1.0));
    vec4 gF = vec4(glowF, clamp(max(glowF.r, max(glowF.g, glowF.b)), 0.0, 1.0));
    vec4 behind = back + gB * (1.0 - back.a);
    behind += vec4(0.0, 0.0, 0.0, floorShadow) * (1.0 - behind.a);
    vec4 res = f + behind * (1.0 - f.a);  // the effect picture over what lies behind it
    vec4 infront = front + gF * (1.0 - front.a);
    vec4 o = infront + res * (1.0 - infront.a);
    float alpha = clamp(o.a, 0.0, 1.0);
    fragColor = vec4(clamp(o.rgb, vec3(0.0), vec3(alpha)), alpha);
}
