#version 410 core
// One quad per tracked body (instance), over the screen part its head bracket and temperature
// can cover, so the look works the bodies out there only. The bounds follow the look's body
// layout for any box: the bracket, of half-size 0.015..0.06 and line width 1.2 pixels, hangs
// from the box's top at its centre, the label (six cells 0.675 text heights wide) starts
// 0.4 text heights right of it and ends at the bracket's top. Faint bodies get no quad.
layout(location = 1) in vec2 vUV;  // the quad's corner, 0..1
uniform vec4 blobBox[16];
uniform vec4 blobInfo[16];
uniform vec2 resolution;
uniform vec2 maxUV;
uniform float Text_Size;
out vec2 i_uv;

void main()
{
    float aspect = resolution.x / max(resolution.y, 1.0);
    float px = 1.0 / max(resolution.y, 1.0);
    float h = 0.021 * (Text_Size > 0.3 ? min(Text_Size, 3.0) : 0.3);
    vec4 box = blobBox[gl_InstanceID];
    float cx = 0.5 * (box.x + box.z) * aspect;
    float margin = 4.0 * px;  // the 1.2-pixel line width and rounding
    vec2 lo = vec2(cx - 0.06, box.w - 0.123 - 0.9 * h) - margin;
    vec2 hi = vec2(cx + 0.06 + 4.45 * h, box.w) + margin;
    vec2 uv = clamp(mix(lo, hi, vUV) / vec2(aspect, 1.0), 0.0, 1.0);
    i_uv = uv * maxUV;
    bool drawn = blobInfo[gl_InstanceID].x >= 0.02;
    gl_Position = drawn ? vec4(uv * 2.0 - 1.0, 0.0, 1.0) : vec4(-2.0, -2.0, 0.0, 1.0);
}
