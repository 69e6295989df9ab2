#version 410 core
// One quad per bin of the picture, six vertices each from gl_VertexID alone (no vertex data):
// a bin that lists no piece collapses to a point and draws nothing, so the debris render pass
// runs only where pieces can draw.
uniform sampler2D binTex;
uniform ivec2 binCount;
uniform vec2 binSize;  // one bin in uv
out vec2 uv;

const vec2 kCorners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 1.0),
                                 vec2(0.0, 1.0));

void main()
{
    int bin = gl_VertexID / 6;
    ivec2 b = ivec2(bin % binCount.x, bin / binCount.x);
    uv = min((vec2(b) + kCorners[gl_VertexID % 6]) * binSize, vec2(1.0));
    bool listed = any(notEqual(texelFetch(binTex, b, 0), vec4(0.0)));
    gl_Position = listed ? vec4(uv * 2.0 - 1.0, 0.0, 1.0) : vec4(0.0, 0.0, 0.0, 1.0);
}
