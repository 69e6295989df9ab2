#version 410 core
// The guided filter's box sums along rows, the first half of its separable box: over the
// texels of a row around each texel, the sums of the picture's luma I, the matte p, I * p and
// I * I. Taps beyond the grid's edge repeat its edge texel, as a clamped texture repeats it.
out vec4 fragColor;
uniform sampler2D guide;  // rgb: the picture on the matte's grid
uniform sampler2D matte;  // r: matte, same size

#include "matte/GuidedBox.glsl"

void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    int last = textureSize(guide, 0).x - 1;
    vec4 sum = vec4(0.0);
    for (int x = -RADIUS; x <= RADIUS; ++x) {
        ivec2 tap = ivec2(clamp(at.x + x, 0, last), at.y);
        float i = luma(texelFetch(guide, tap, 0).rgb);
        float p = texelFetch(matte, tap, 0).r;
        sum += vec4(i, p, i * p, i * i);
    }
    fragColor = sum;
}
