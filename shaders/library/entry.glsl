// The generic entry point main: the inertia displacement, the effect's own fxMainNX7, then
// studio 3D, motion reveal and the screen logo, each behind its FX_ switch.


// Generic entry point: runs the effect (renamed fxMainNX7) between the
// framework's steps. The FX_ switches are set per effect when the text is assembled;
// an FX_OFF_ line in front of it leaves out a step its parameters switch off.
void main()
{
    vec2 uv0 = i_uv / maxUV;
    fxUV = i_uv;
    fxUV0 = i_uv;
#if FX_GENERIC_INERTIA
    if (Inertia > 0.0) {
        // The effect rides the body with lag and overshoot; the displacement is
        // low-passed so the body moves as one piece.
        vec2 Dm;
#ifdef FX_INERTIA_PREFILTERED
        Dm = texture(inertiaField, clamp(uv0, 0.0, 1.0)).rg;
#else
        if (fxInertiaPre > 0.5) {
            Dm = texture(inertiaField, clamp(uv0, 0.0, 1.0)).rg;
        } else {
            Dm = vec2(0.0);
            for (int k = 0; k < 9; ++k) {
                float angle = 2.39996 * float(k);
                float radius = k == 0 ? 0.0 : 0.04 * sqrt(float(k) / 8.0);
                vec2 offset = vec2(cos(angle) * radius * resolution.y / resolution.x, sin(angle) * radius);
                Dm += inertiaD(uv0 + offset) * (k == 0 ? 2.0 : 1.0);
            }
            Dm /= 10.0;
        }
#endif
        float dl = length(Dm);
        if (dl > 0.02) Dm *= 0.02 / dl;
        Dm *= smoothstep(0.0015, 0.005, dl);   // no micro-jitter at rest
        fxUV = i_uv - Dm * Inertia * maxUV;
    }
#endif
    fxMainNX7();
#if FX_MAKE_3D && !defined(FX_OFF_STUDIO_3D)
    if (Studio_3D > 0.001) {
        fragColor = make3DPM(fragColor, uv0, Studio_3D * 0.9, Studio_3D * 0.6, Studio_3D * 0.7);
    }
#endif
#if FX_MOTION_REVEAL && !defined(FX_OFF_MOTION_REVEAL)
    if (Motion_Mode > 0.5 && Motion > 0.001) {
        // Only what moves shows the effect; the rest shows the input, in proportion to Motion.
        float mv = smoothstep(0.02, 0.5, texture(revealField, i_uv).r);
        fragColor = mix(srcPM(uv0), fragColor, mix(1.0, mv, Motion));
    }
#endif
#if FX_BRAND
    fragColor = brandScreen(fragColor, uv0);
#endif
}
