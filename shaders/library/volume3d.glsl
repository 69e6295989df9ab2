// 3D volume: the mask field read as a relief (_Relief, _reliefAt) and the body lighting
// vol3D and vol3DPM built on it.

// The mask field read as an inflated height field: 65 % large blur and 35 % small
// blur give the body's dome, luma adds fine relief inside the person, and the crisp
// mask edge makes the rim. Samples the field and its four neighbours at step e.
struct _Relief {
    vec4 F;     // field at the point
    vec2 gB;    // body slope
    vec2 gL;    // luma relief, inside the person only
    vec2 gM;    // silhouette edge
};

_Relief _reliefAt(vec2 uv)
{
    vec2 e = fieldTexel * 2.0;
    vec4 F = field(uv);
    vec4 Fx1 = field(uv + vec2(e.x, 0.0));
    vec4 Fx0 = field(uv - vec2(e.x, 0.0));
    vec4 Fy1 = field(uv + vec2(0.0, e.y));
    vec4 Fy0 = field(uv - vec2(0.0, e.y));
    _Relief r;
    r.F = F;
    r.gB = vec2(0.65 * Fx1.b + 0.35 * Fx1.g - 0.65 * Fx0.b - 0.35 * Fx0.g,
                0.65 * Fy1.b + 0.35 * Fy1.g - 0.65 * Fy0.b - 0.35 * Fy0.g);
    r.gL = F.r >= 0.2 ? vec2(Fx1.a - Fx0.a, Fy1.a - Fy0.a) : vec2(0.0);
    r.gM = vec2(Fx1.r - Fx0.r, Fy1.r - Fy0.r);
    return r;
}

// Straight colour with body volume; amount 0 leaves it alone. Lighting is
// normalised by the flat-surface values, so a flat field changes nothing.
vec3 vol3D(vec3 col, vec2 uv, float amt)
{
    if (amt <= 0.001) return col;
    _Relief r = _reliefAt(uv);
    vec3 N = normalize(vec3(-(7.0 * r.gB + 1.2 * r.gM + 1.8 * r.gL), 1.0));
    vec3 Ld = normalize(vec3(-0.45, 0.55, 0.7));
    vec3 H = normalize(Ld + vec3(0.0, 0.0, 1.0));
    float flatD = 0.3 + Ld.z;
    float flatS = pow(H.z, 40.0);
    float dif = (0.3 + clamp(dot(N, Ld), 0.0, 1.0)) / flatD;
    float rim = pow(1.0 - clamp(N.z, 0.0, 1.0), 1.6);
    float spc = max(pow(clamp(dot(N, H), 0.0, 1.0), 40.0) - flatS, 0.0);
    float ao = r.F.b > 0.98 ? 1.0 : 0.55 + 0.45 * smoothstep(0.0, 0.6, r.F.b);
    vec3 lit = col * dif * ao + (0.6 * col + 0.4) * rim * 0.7 + vec3(spc * 0.55);
    return mix(col, lit, amt * smoothstep(0.02, 0.25, r.F.r + 0.5 * r.F.g));
}

vec4 vol3DPM(vec4 pm, vec2 uv, float amt)
{
    return vec4(vol3D(_unPM(pm), uv, amt) * pm.a, pm.a);
}
