#version 410 core
// The guided filter's linear model on the matte's grid: over a box around each texel, the
// matte p is fitted as a * I + b of the picture's luma I (a = cov(I, p) / (var(I) + eps),
// b = mean(p) - a * mean(I)). Evaluated at full size with the full-size luma, a * I + b puts
// the matte's edges where the picture's are. The texel's own matte goes beside them, so the
// full-size pass reads matte and model from one texture. The box's sums are those of the row
// sums along columns; as along rows, taps beyond the edge repeat the edge texel.
out vec4 fragColor;
uniform sampler2D rowSums;  // the row sums of I, p, I * p and I * I
uniform sampler2D matte;    // r: matte, same size
uniform float epsilon;

#include "matte/GuidedBox.glsl"

void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    int last = textureSize(rowSums, 0).y - 1;
    vec4 sum = vec4(0.0);
    for (int y = -RADIUS; y <= RADIUS; ++y) sum += texelFetch(rowSums, ivec2(at.x, clamp(at.y + y, 0, last)), 0);
    float n = float((2 * RADIUS + 1) * (2 * RADIUS + 1));
    float meanI = sum.x / n;
    float meanP = sum.y / n;
    float varI = max(sum.w / n - meanI * meanI, 0.0);
    float a = (sum.z / n - meanI * meanP) / (varI + epsilon);
    fragColor = vec4(a, meanP - a * meanI, texelFetch(matte, at, 0).r, 1.0);
}
