// What the debris passes share: their hash, reading a piece's state and the camera projection
// that places and sizes a piece on the picture. Included by the debris passes.

// fract-only hash of a 2D point into 0..1.
float h21(vec2 p)
{
    vec2 q = fract(p * vec2(123.34, 456.21));
    q += dot(q, q + 45.32);
    return fract(q.x * q.y);
}

float h21(float a, float b)
{
    return h21(vec2(a, b));
}

// One piece's four state texels (layout in debris/DebrisState.h).
struct PieceState {
    vec4 s0, s1, s2, s3;
};

PieceState pieceState(sampler2D s0Tex, sampler2D s1Tex, sampler2D s2Tex, sampler2D s3Tex, int i)
{
    ivec2 t = ivec2(i, 0);
    return PieceState(texelFetch(s0Tex, t, 0), texelFetch(s1Tex, t, 0), texelFetch(s2Tex, t, 0),
                      texelFetch(s3Tex, t, 0));
}

// The camera stands DCAM frame heights from the performer; nearer pieces look bigger.
const float DCAM = 2.0;

struct Projection {
    float persp;  // scale by depth
    vec2 cp;      // projected centre, P space
    vec2 vP;      // projected velocity, P units per second
    float spd;
    float sz0;    // projected size, frame heights
    float ext;    // reach: beyond it the piece draws nothing
};

Projection projectPiece(PieceState s, float aspect, float lastDt, float stretch, float expand, float flutA)
{
    Projection p;
    p.persp = DCAM / max(DCAM + s.s3.x, 0.35);
    vec2 centre = vec2(aspect * 0.5, 0.5);
    p.cp = centre + (vec2(s.s0.x * aspect, s.s0.y) - centre) * p.persp;
    p.vP = vec2(s.s0.z * aspect, s.s0.w) * p.persp;
    p.spd = length(p.vP);
    p.sz0 = s.s2.x * p.persp;
    p.ext = p.sz0 * (1.0 + 8.0 * stretch * p.spd) * (1.0 + expand) * 1.7 + 0.2 * flutA + p.spd * lastDt * 1.5;
    return p;
}
