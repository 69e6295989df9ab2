// Access to the host's picture and the person mask: luma, srcPM, srcRGB (through _unPM),
// the full-resolution mask maskOf and maskAt, and the mask field's lookup field.

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

// Straight colour of a premultiplied one; black where it is (nearly) transparent.
vec3 _unPM(vec4 c) { return c.a > 1e-4 ? c.rgb / c.a : vec3(0.0); }

vec4 srcPM(vec2 p) { return texture(inputTexture, clamp(p, 0.0, 1.0) * maxUV); }
vec3 srcRGB(vec2 p) { return _unPM(srcPM(p)); }

// Full-resolution person mask of an input colour c (premultiplied) already read
// at the pixel. Same sources and key window as the mask field, so maskAt(p) and
// field(p).r agree up to resolution.
float maskOf(vec4 c)
{
    if (Scope < 0.5) return 1.0;
    int m = int(Mask_Source + 0.5);
    if (m == 1) {
        return smoothstep(Luma_Key - 0.04, Luma_Key + 0.04, luma(_unPM(c))) * step(1e-4, c.a);
    }
    return c.a;
}

float maskAt(vec2 p) { return maskOf(srcPM(p)); }

vec4 field(vec2 p) { return texture(maskField, clamp(p, 0.0, 1.0)); }
