// Test effect that writes one library function's result per pixel, chosen by probeCase,
// so the tests can read the library's answers back from a float target. It goes through
// the same assembly as a real effect (entry renamed, built-ins rewritten) with every framework
// switch on; the entry point's steps stay idle until a test sets their parameters.
uniform int probeCase;
uniform vec4 probeA;
uniform vec4 probeB;

void main()
{
    vec2 uv = i_uv / maxUV;
    vec2 P = toP(uv);
    int k = int(probeB.x);
    vec4 o = vec4(0.0);
    if (probeCase == 0) {
        o = vec4(vol3D(probeA.rgb, uv, probeB.x), 1.0);
    } else if (probeCase == 1) {
        o = make3DPM(probeA, uv, probeB.x, probeB.y, probeB.z);
    } else if (probeCase == 2) {
        o = safePM(probeA);
    } else if (probeCase == 3) {
        o = brandScreen(probeA, uv);
    } else if (probeCase == 4) {
        o = vec4(brandL(k, P, probeA.xy, probeA.z), brandR(k, P, probeA.xy, probeA.z),
                 brandC(k, P, probeA.xy, probeA.z),
                 brandLB(k, P, probeA.xy, probeA.z, 1.0) + brandRB(k, P, probeA.xy, probeA.z, 1.0));
    } else if (probeCase == 5) {
        o = brandLogoBeside(P, probeA.xy, probeA.z) + brandLogoAfter(P, probeA.xy, probeA.z, probeA.w)
          + vec4(brandLogoGap(probeA.z) + brandW(k));
    } else if (probeCase == 6) {
        // Edges of the guarded built-ins: equal smoothstep edges, zero-length normalize,
        // atan at the origin, sqrt of a negative number.
        o = vec4(smoothstep(probeA.x, probeA.x, probeA.y), normalize(probeB.xyz).z,
                 atan(probeA.z, probeA.z), sqrt(probeA.w));
    } else if (probeCase == 7) {
        o = vec4(maskAt(uv));
    } else if (probeCase == 8) {
        vec3 col = probeA.rgb;
        float alpha = probeA.a;
        hudOver(col, alpha, probeB);
        o = vec4(col, alpha);
    } else if (probeCase == 10) {
        // Displacement the entry point applied to the picture coordinate ("i_uv" here
        // reads the displaced coordinate, as in every effect).
        o = vec4(fxUV0 - i_uv, 0.0, 1.0);
    } else if (probeCase == 11) {
        o = probeA;
    } else if (probeCase == 9) {
        vec2 seed = uv * 977.0 + probeA.xy;
        o = vec4(hash11(seed.x), hash21(seed), fbm2(P * 13.0), fbm3(vec3(P * 9.0, probeA.z)));
    }
    fragColor = o;
}
