#version 410 core
// The small map "Whole Body" reads back to find people: per cell the largest person
// probability of the composite (green: whole picture, crops and scan) over the cell, the
// picture's mean luma over it (blue), and the change of that luma since the previous map
// (green: motion).
in vec2 uv;
out vec4 fragColor;
uniform sampler2D composite;  // g: probability for finding people
uniform sampler2D guide;      // rgb: the picture on the matte's grid
uniform sampler2D previous;   // b: the previous map's luma
uniform vec2 cell;            // 1 / map size
uniform float warm;           // 0 right after a restart: no previous map

const int TAPS = 4;

void main() {
    float probability = 0.0;
    float light = 0.0;
    for (int y = 0; y < TAPS; ++y) {
        for (int x = 0; x < TAPS; ++x) {
            vec2 at = uv + ((vec2(x, y) + 0.5) / float(TAPS) - 0.5) * cell;
            probability = max(probability, texture(composite, at).g);
            light += luma(texture(guide, at).rgb);
        }
    }
    light /= float(TAPS * TAPS);
    float motion = warm > 0.5 ? abs(light - texture(previous, uv).b) : 0.0;
    fragColor = vec4(probability, motion, light, 1.0);
}
