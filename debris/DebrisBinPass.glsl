#version 410 core
// Which debris pieces can draw into each bin of the picture (a square of pixels): one bit per
// piece, pieces 24c .. 24c + 23 in channel c as a float holding a 24-bit integer exactly. A
// live piece is listed where its reach or its floor contact shadow overlaps the bin, so the
// render pass visits only the few pieces near each pixel.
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
in vec2 uv;
out vec4 fragColor;

// Beyond this many projected sizes sideways the contact shadow is below 1e-4.
const float kShadowReach = 4.5;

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
        bool reached = distance(clamp(p.cp, low, high), p.cp) <= p.ext;
        float shadowReach = kShadowReach * max(p.sz0, 7.1e-4);
        bool shadowed = s.s0.y - 0.03 < 0.2 && low.y < 0.08 && abs(clamp(p.cp.x, low.x, high.x) - p.cp.x) <= shadowReach;
        if (reached || shadowed) bits[i / 24] |= 1u << uint(i % 24);
    }
    fragColor = vec4(bits);
}
