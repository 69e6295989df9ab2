#version 410 core
// "Whole Body"'s probability on the matte's grid: the whole picture's, and over it each
// followed person's crop where it lies, weighted by the person's fade (the larger wins). The
// crop's inner edges blend in over a few texels, so a crop's border draws no line; an edge on
// the picture's border keeps its full weight (feet at the bottom of the picture). Green adds
// the zoomed scan's window to red outside every person's crop, for finding new people only:
// the scan never reaches the matte, nor changes how someone followed is seen.
in vec2 uv;
out vec4 fragColor;
const int SLOTS = 7;  // WholeBody::kSlots: the people followed and the scan
uniform sampler2D whole;          // r: the whole picture's probability
uniform sampler2D crops[SLOTS];   // r: each slot's probability over its crop
uniform vec4 rects[SLOTS];        // each slot's crop: origin and size in fractions of the picture
uniform float weights[SLOTS];     // 0 for an empty slot
uniform int scanSlot;             // the slot of the scan's window

const float FEATHER = 0.04;  // of the crop's size

float CropEdge(vec2 local, vec4 rect) {
    // Distance from each inner edge, in the crop's fractions; an edge on the picture's border
    // counts as far.
    vec2 low = mix(local, vec2(1.0), step(rect.xy, vec2(1e-4)));
    vec2 high = mix(1.0 - local, vec2(1.0), step(vec2(1.0 - 1e-4), rect.xy + rect.zw));
    vec2 d = min(low, high);
    return smoothstep(0.0, FEATHER, min(d.x, d.y));
}

void main() {
    float person = texture(whole, uv).r;
    float found = 0.0;
    bool followed = false;
    for (int i = 0; i < SLOTS; ++i) {
        if (weights[i] <= 0.0) continue;
        vec2 local = (uv - rects[i].xy) / max(rects[i].zw, vec2(1e-6));
        if (any(lessThan(local, vec2(0.0))) || any(greaterThan(local, vec2(1.0)))) continue;
        float p = texture(crops[i], local).r * weights[i] * CropEdge(local, rects[i]);
        if (i == scanSlot) {
            found = p;
        } else {
            person = max(person, p);
            followed = true;
        }
    }
    if (followed) found = 0.0;
    if (isnan(person)) person = 0.0;
    if (isnan(found)) found = 0.0;
    fragColor = vec4(person, max(person, found), 0.0, 1.0);
}
