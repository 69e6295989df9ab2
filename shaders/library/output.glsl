// Premultiplied output conventions outPM, safePM and over, and the banner that closes
// the library's core.

vec4 outPM(vec3 c, float a)
{
    a = clamp(a, 0.0, 1.0);
    return vec4(clamp(c, 0.0, 1.0) * a, a);
}

// Final guard: no NaN or infinity, and rgb never above alpha (which hosts that
// composite premultiplied output would show as a bright fringe).
vec4 safePM(vec4 v)
{
    if (any(isnan(v)) || any(isinf(v))) return vec4(0.0);
    v = clamp(v, 0.0, 1.0);
    return vec4(min(v.rgb, vec3(v.a)), v.a);
}

vec4 over(vec4 top, vec4 under) { return top + under * (1.0 - top.a); }

// ---------------------------------------------------------------- end common
