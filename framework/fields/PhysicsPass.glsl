#version 410 core
// Body velocity by optical flow on the soft mask, and a damped spring driven by the body's
// acceleration that gives effects an inertial lag with overshoot. One draw, two outputs:
//   springOut  -> spring pair:  (spring velocity xy, this frame's signal g, a)
//   physicsOut -> physics pair: (body velocity xy in uv/s, displacement xy in uv)
uniform sampler2D fieldTex;  // smoothed mask field
uniform sampler2D physTex;   // previous body velocity and displacement
uniform sampler2D physVTex;  // previous spring velocity and signal
uniform sampler2D flowTex;   // this frame's signal differences, with a margin (FlowDifferences.glsl)
uniform sampler2D neighbourTex;  // previous body velocity and soft mask, laid out as flowTex
uniform vec2 fieldTexel;
uniform float flowPad;  // texels of margin per side in flowTex and neighbourTex
uniform float dt;
uniform float warm;  // 0 while the stored signal fills in after a restart
uniform float inertia;
in vec2 uv;
layout(location = 0) out vec4 springOut;
layout(location = 1) out vec4 physicsOut;

const float kSpringStiffness = 101.0;  // about 1.6 Hz
const float kDampingRatio = 0.35;      // below 1: the displacement overshoots visibly
const float kMaxDisplacement = 0.08;

// Lucas-Kanade flow over a 5 x 5 window; tr returns the structure (gradient energy). The
// window samples the differences bilinearly where the signal's gradient and change are wanted.
// Where field position q lies in the margined textures.
vec2 inFlow(vec2 q)
{
    vec2 flowSize = vec2(textureSize(flowTex, 0));
    return q * ((flowSize - 2.0 * flowPad) / flowSize) + vec2(flowPad) / flowSize;
}

vec2 opticalFlow(vec2 e, out float tr)
{
    float sxx = 0.0, sxy = 0.0, syy = 0.0, sxt = 0.0, syt = 0.0;
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
            vec2 q = uv + vec2(float(i), float(j)) * e * 1.5;
            vec3 d = texture(flowTex, inFlow(q)).xyz;
            vec2 g = d.xy / (2.0 * e);
            float t = d.z / dt;
            float w = exp(-float(i * i + j * j) * 0.25);
            sxx += g.x * g.x * w;
            sxy += g.x * g.y * w;
            syy += g.y * g.y * w;
            sxt += g.x * t * w;
            syt += g.y * t * w;
        }
    }
    tr = sxx + syy;
    float lambda = 0.02 * tr + 0.001;  // Tikhonov regularisation
    float det = (syy + lambda) * (sxx + lambda) - sxy * sxy;
    vec2 vn = -vec2((syy + lambda) * sxt - sxy * syt, (sxx + lambda) * syt - sxy * sxt) / max(det, 1e-6);
    vn = clamp(vn, -4.0, 4.0);
    return vn * smoothstep(0.03, 0.09, length(vn));  // keying and sensor noise are not motion
}

// Mean velocity around the texel, weighted towards the body so limbs move as a whole.
vec2 neighbourVelocity(vec2 e)
{
    vec2 sum = vec2(0.0);
    float weight = 0.0;
    for (int k = 0; k < 8; ++k) {
        float a = 6.2831853 * float(k) / 8.0;
        vec2 q = uv + vec2(cos(a), sin(a)) * e * 2.5;
        vec4 n = texture(neighbourTex, inFlow(q));
        float wm = 0.3 + n.b;
        sum += n.rg * wm;
        weight += wm;
    }
    return sum / weight;
}

void main()
{
    vec2 e = fieldTexel;
    ivec2 t = ivec2(gl_FragCoord.xy);  // all fields share the target's grid
    vec4 f = texelFetch(fieldTex, t, 0);
    vec4 pp = texelFetch(physTex, t, 0);
    vec4 vp = texelFetch(physVTex, t, 0);

    float tr;
    vec2 vn = opticalFlow(e, tr);
    float wf = smoothstep(20.0, 200.0, tr) * warm;  // trust flow only where there is structure

    float inside = smoothstep(0.3, 0.7, f.g);
    float keep = exp(-dt * mix(4.0, 1.5, inside));  // velocity persists longer inside the body
    vec2 vel = mix(mix(neighbourVelocity(e), pp.rg, 0.35) * keep, vn, 0.6 * wf) * warm;
    vec2 acc = clamp((vel - pp.rg) / dt, -6.0, 6.0);

    // Semi-implicit Euler; the body's acceleration pushes the spring the opposite way.
    float damping = 2.0 * kDampingRatio * sqrt(kSpringStiffness);
    vec2 sv = vp.rg + (-kSpringStiffness * pp.ba - damping * vp.rg - 3.0 * acc * inertia) * dt;
    vec2 d = clamp(pp.ba + sv * dt, -kMaxDisplacement, kMaxDisplacement);

    springOut = vec4(sv * warm, f.g, f.a);
    physicsOut = vec4(vel, d * warm);
}
