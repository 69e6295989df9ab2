#version 410 core
// Which debris pieces can draw into each bin of the picture (a square of pixels): one bit per
// piece, pieces 24c .. 24c + 23 in channel c as a float holding a 24-bit integer exactly. A
// live piece is listed where what it can draw or its floor contact shadow overlaps the bin, so
// the render pass visits only the few pieces near each pixel.
#include "debris/DebrisPiece.glsl"
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform vec2 binSize;  // one bin in uv
uniform float aspect;
uniform float lastDt;
uniform float mStretch;
uniform float mExpand;
uniform float mFlutA;
uniform float mFlutW;
uniform float mQuant;
uniform int mShape;
in vec2 uv;
out vec4 fragColor;

// Beyond this many projected sizes sideways the contact shadow is below 1e-4.
const float kShadowReach = 4.5;
// Half the render pass's coverage threshold: the shape and the end-of-life blur each stay below it.
const float kFaint = 0.0005;
// Hard-edged shapes (flake, shard, leaf, grain, pixel) cover nothing beyond this many sizes.
const float kOutline = 1.09;

// How many sizes from its centre a fall-off exp(-k r^2) of amplitude a stays above kFaint.
float fallOff(float a, float k)
{
    return sqrt(max(log(max(a / kFaint, 1e-30)), 0.0) / k);
}

// How far from its projected centre a piece can cover more than 0.001, the render pass's
// threshold: its shape's outline or fall-off at the piece's strength (life, depth, blur), the
// end-of-life blur, motion blur, flutter and pixel snapping. The render pass's own reach bounds
// it too, so the smaller of the two decides.
float visibleReach(float life, float z, Projection p)
{
    float endB = 1.0 - smoothstep(0.0, 0.5, life);
    float grown = 1.0 + mExpand * (1.0 - life);
    float sz = p.sz0 * grown * (1.0 + 0.35 * endB);
    float blurLen = p.spd * lastDt * 0.5 / max(sz, 1e-4);
    float strength = (1.0 - 0.35 * clamp(0.35 * abs(z), 0.0, 0.6)) * smoothstep(0.0, 0.3, life) / (1.0 + 0.3 * blurLen);
    float shapeStrength = strength * (1.0 - 0.85 * endB);
    float blob = fallOff(strength * 0.35 * 0.85 * endB * (1.0 - 0.85 * endB), 1.6);
    float sizes;
    if (mShape == 3) {  // droplet: stretched along its motion, no blur
        sizes = max(1.0 + 8.0 * mStretch * p.spd + blurLen, blob);
    } else if (mShape == 6) {  // spark streak: its length behind, a soft width
        float len = 1.0 + 14.0 * mStretch * p.spd + blurLen;
        float width = fallOff(shapeStrength, 6.0);
        sizes = max(sqrt(len * len + width * width), blob);
    } else {
        float shape = kOutline;
        if (mShape == 4) {  // cloud: three soft lobes up to 0.45 off centre, thinned as it grows
            shape = 0.45 + fallOff(shapeStrength * 0.74 / (grown * grown), 2.2);
        } else if (mShape == 5) {  // star: rays and an inverse-square halo, each held to half
            float halo = sqrt(max((shapeStrength * 0.18 / (0.5 * kFaint) - 1.0) / 10.0, 0.0));
            shape = max(fallOff(4.0 * shapeStrength, 1.5), halo);
        }
        sizes = max(shape, blob) * (1.0 + blurLen);
    }
    float reach = sizes * sz + mFlutA / max(mFlutW, 1e-3) * p.persp;
    if (mQuant > 0.5) reach += 0.71 * max(sz, 0.004);  // snapped to a grid of its size
    return min(reach, p.ext);
}

void main()
{
    vec2 lowUV = floor(gl_FragCoord.xy) * binSize;
    vec2 low = vec2(lowUV.x * aspect, lowUV.y);
    vec2 high = low + vec2(binSize.x * aspect, binSize.y);
    uvec4 bits = uvec4(0u);
    for (int i = 0; i < 96; ++i) {
        if (texelFetch(s1Tex, ivec2(i, 0), 0).x <= 0.0) continue;  // dead
        PieceState s = pieceState(s0Tex, s1Tex, s2Tex, s3Tex, i);
        Projection p = projectPiece(s, aspect, lastDt, mStretch, mExpand, mFlutA);
        bool reached = distance(clamp(p.cp, low, high), p.cp) <= visibleReach(s.s1.x, s.s3.x, p);
        float shadowReach = kShadowReach * max(p.sz0, 7.1e-4);
        bool shadowed = s.s0.y - 0.03 < 0.2 && low.y < 0.08 && abs(clamp(p.cp.x, low.x, high.x) - p.cp.x) <= shadowReach;
        if (reached || shadowed) bits[i / 24] |= 1u << uint(i % 24);
    }
    fragColor = vec4(bits);
}
