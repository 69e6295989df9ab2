// Effect used by the framework's pipeline tests. By default it shows its working input
// unchanged, so any difference in the output comes from the framework's passes; other values
// of its Probe parameter show the per-frame values the framework hands the main pass.
const int kShowInput = 0;
const int kShowBeatClock = 1;   // r = fraction of the bar, g = whole bars / 255
const int kShowResolution = 2;  // r, g = resolution / 255
const int kShowMaxUV = 3;       // r, g = maxUV
const int kShowBrandUnits = 4;  // what the brand samplers read at the centre
const int kShowFields = 5;      // r = mask, g = motion trail, b = 0.5 + displacement x * 5

void main()
{
    int probe = int(Probe + 0.5);
    vec2 uv = fxUV0 / maxUV;  // undisplaced by the body's inertia
    if (probe == kShowBeatClock) {
        fragColor = vec4(fract(beatClock), floor(beatClock) / 255.0, 0.0, 1.0);
    } else if (probe == kShowResolution) {
        fragColor = vec4(resolution / 255.0, 0.0, 1.0);
    } else if (probe == kShowMaxUV) {
        fragColor = vec4(maxUV, 0.0, 1.0);
    } else if (probe == kShowBrandUnits) {
#if FX_BRAND
        fragColor = texture(brandTex, vec2(0.5)) + textureLod(brandLogo, vec2(0.5), 0.0);
#else
        fragColor = vec4(1.0, 0.0, 1.0, 1.0);
#endif
    } else if (probe == kShowFields) {
        fragColor = vec4(field(uv).r, motionAt(uv).r, 0.5 + texture(physField, uv).b * 5.0, 1.0);
    } else {
        fragColor = texture(inputTexture, i_uv);
    }
}
