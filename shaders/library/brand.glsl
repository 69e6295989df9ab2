// The brand kit: its uniforms, text lines (brandL, brandR, brandC, bold variants, brandCovers)
// and the logo, inline beside text or on the screen (brandScreen; FX_OFF_BRAND_LOGO_ drop them).

// ---- brand kit: text rows and logo
uniform sampler2D brandTex;    // one text line per row, coverage in r
uniform vec4 brandRow[16];     // x used u width, y v top, z v bottom, w width in line heights
uniform int brandLines;
uniform sampler2D brandLogo;   // premultiplied, mipmapped
uniform vec4 brandLogoInfo;    // x loaded, y aspect, z placement, w opacity
uniform vec4 brandLogoPos;     // xy offset, z size factor, w texture height in texels

// The atlas and brandRow hold 16 rows, whatever brandLines says.
bool _brandLineValid(int k) { return k >= 0 && k < brandLines && k < 16; }

float brandW(int k) { return _brandLineValid(k) ? brandRow[k].w : 0.0; }

// Whether q, in line-height units (x 0..width, y 0..1 bottom to top), lies in line k's box.
bool brandCovers(int k, vec2 q)
{
    return _brandLineValid(k) && q.y >= 0.0 && q.y <= 1.0 && q.x >= 0.0 && q.x <= brandRow[k].w;
}

// Coverage of line k at q, in line-height units. Clipped exactly at the line box, so
// neighbouring rows of the texture never bleed in.
float brandInk(int k, vec2 q)
{
    if (!brandCovers(k, q)) return 0.0;
    vec4 row = brandRow[k];
    vec2 t = vec2(q.x / max(row.w, 1e-4) * row.x, mix(row.z, row.y, q.y));
    return texture(brandTex, t).r;
}

float brandText(int k, vec2 P, vec2 org, float h) { return brandInk(k, (P - org) / h); }
float brandL(int k, vec2 P, vec2 org, float h) { return brandText(k, P, org, h); }
float brandR(int k, vec2 P, vec2 org, float h)
{
    return brandText(k, P, org - vec2(brandW(k) * h, 0.0), h);
}
float brandC(int k, vec2 P, vec2 org, float h)
{
    return brandText(k, P, org - vec2(brandW(k) * h * 0.5, 0.0), h);
}

// Bold: the line drawn twice, the copy shifted by up to 7.5 % of the line height.
float brandLB(int k, vec2 P, vec2 org, float h, float b)
{
    float ink = brandL(k, P, org, h);
    if (b > 0.0) ink = max(ink, brandL(k, P - vec2(b * 0.075 * h, 0.0), org, h));
    return ink;
}
float brandRB(int k, vec2 P, vec2 org, float h, float b)
{
    float ink = brandR(k, P, org, h);
    if (b > 0.0) ink = max(ink, brandR(k, P + vec2(b * 0.075 * h, 0.0), org, h));
    return ink;
}

int _brandPlacement() { return int(brandLogoInfo.z + 0.5); }
bool brandHasLogo() { return brandLogoInfo.x > 0.5; }
bool brandWithText() { return brandHasLogo() && _brandPlacement() == 1; }
float brandLogoAsp() { return max(brandLogoInfo.y, 0.05); }

// The level is always explicit: the logo is drawn inside per-pixel branches, where
// automatic derivatives are undefined on some drivers. Picture rows run top-down.
vec4 brandLogoPML(vec2 q, float lod)
{
    if (brandLogoInfo.x < 0.5 || any(lessThan(q, vec2(0.0))) || any(greaterThan(q, vec2(1.0)))) {
        return vec4(0.0);
    }
    return textureLod(brandLogo, vec2(q.x, 1.0 - q.y), lod) * brandLogoInfo.w;
}
vec4 brandLogoPM(vec2 q) { return brandLogoPML(q, 0.0); }

// The level at which the texture's height matches the box's height in pixels.
float brandLogoLod(float h)
{
    return max(0.0, log2(max(brandLogoPos.w, 1.0) / max(h * resolution.y, 1.0)));
}

vec4 brandLogoAt(vec2 P, vec2 org, float h)
{
    return brandLogoPML((P - org) / vec2(h * brandLogoAsp(), h), brandLogoLod(h));
}

// "With Text" logo: 1.25 line heights tall (times the size factor), centred
// vertically on the line; its offset is in units of three line heights.
float _brandInlineLogoH(float h) { return h * 1.25 * brandLogoPos.z; }

float brandLogoGap(float h)
{
    if (!brandWithText()) return 0.0;
    return _brandInlineLogoH(h) * brandLogoAsp() + h * 0.35;
}

vec4 _brandInlineLogo(vec2 P, float x, float textY, float h)
{
    float lh = _brandInlineLogoH(h);
    vec2 org = vec2(x, textY + (h - lh) * 0.5) + brandLogoPos.xy * h * 3.0;
    return brandLogoAt(P, org, lh);
}

vec4 brandLogoBeside(vec2 P, vec2 textOrg, float h)
{
#ifdef FX_OFF_BRAND_LOGO_WITH_TEXT
    return vec4(0.0);
#else
    if (!brandWithText()) return vec4(0.0);
    return _brandInlineLogo(P, textOrg.x - brandLogoGap(h), textOrg.y, h);
#endif
}

vec4 brandLogoAfter(vec2 P, vec2 textOrg, float h, float textW)
{
#ifdef FX_OFF_BRAND_LOGO_WITH_TEXT
    return vec4(0.0);
#else
    if (!brandWithText()) return vec4(0.0);
    return _brandInlineLogo(P, textOrg.x + textW + h * 0.35, textOrg.y, h);
#endif
}

// Screen-anchored logo (placements Top Left .. Center), never wider than 92 % of
// the frame; its offset is in fractions of the frame's width and height.
vec4 brandScreen(vec4 c, vec2 uv)
{
#ifdef FX_OFF_BRAND_LOGO_SCREEN
    return c;
#else
    int pl = _brandPlacement();
    if (!brandHasLogo() || pl < 2) return c;
    float A = ASPECT();
    float hL = 0.16 * brandLogoPos.z;
    float w = hL * brandLogoAsp();
    if (w > A * 0.92) {
        hL = hL * A * 0.92 / w;
        w = A * 0.92;
    }
    const float m = 0.045;
    vec2 org;
    if (pl == 2) org = vec2(m, 1.0 - m - hL);
    else if (pl == 3) org = vec2(A - m - w, 1.0 - m - hL);
    else if (pl == 4) org = vec2(m, m);
    else if (pl == 5) org = vec2(A - m - w, m);
    else org = vec2((A - w) * 0.5, (1.0 - hL) * 0.5);
    org += brandLogoPos.xy * vec2(A, 1.0);
    vec4 l = brandLogoAt(toP(uv), org, hL);
    return l + c * (1.0 - l.a);
#endif
}
