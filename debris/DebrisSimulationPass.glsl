#version 410 core
// One frame of the 96 debris pieces: live pieces fly under drag, gravity and turbulence and
// bounce off the moving body, the floor and the frame's sides; dead pieces may spawn where a
// body moves fast at its outline. Drawn four times into a 96 x 1 target, `stage` choosing
// which of the four state textures this draw writes.
#include "debris/DebrisPiece.glsl"
uniform sampler2D fxTex;  // the effect's finished picture, premultiplied
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform sampler2D physTex;    // body velocity in rg, uv/s
uniform sampler2D fieldTex;   // mask field: r mask, g small blur, b large blur
uniform sampler2D motionTex;  // motion field, r history
uniform float useMotion;
uniform float dt;
uniform float amount;
uniform float inertia;
uniform float seed;
uniform float stage;
uniform float aspect;
uniform float mCollide;
uniform float mFloor;
uniform float mG;
uniform float mTau;
uniform float mInherit;
uniform float mPop;
uniform float mSpin;
uniform float mLife;
uniform float mSizeMin;
uniform float mSizeMax;
uniform float mSpawn;
uniform float mDrip;
uniform float mTurb;
uniform float mSizeBy;
uniform float mRest;
uniform float mFric;
in vec2 uv;
out vec4 fragColor;

const float kGradientStep = 0.004;
const float kPi = 3.14159;

// Gradient of the large blur, the body's soft outline, in uv.
vec2 outlineGradient(vec2 p)
{
    vec2 ex = vec2(kGradientStep, 0.0);
    vec2 ey = vec2(0.0, kGradientStep);
    return vec2(texture(fieldTex, p + ex).b - texture(fieldTex, p - ex).b,
                texture(fieldTex, p + ey).b - texture(fieldTex, p - ey).b);
}

bool finite4(vec4 v)
{
    return !any(isnan(v)) && !any(isinf(v));
}

void main()
{
    float fi = floor(gl_FragCoord.x);
    PieceState s = pieceState(s0Tex, s1Tex, s2Tex, s3Tex, int(fi));
    vec2 pos = s.s0.xy;
    vec2 vel = s.s0.zw;
    float life = s.s1.x;
    float gravity = s.s1.y;
    float angle = s.s1.z;
    float spin = s.s1.w;
    float size = s.s2.x;
    float phaseSeed = s.s2.y;
    float spawned = 0.0;
    float lifeScale = s.s2.w > 0.1 ? s.s2.w : 1.0;
    float z = s.s3.x;
    float vz = s.s3.y;
    float tilt = s.s3.z;
    float tiltSpeed = s.s3.w;
    float sizeMid = 0.5 * (mSizeMin + mSizeMax);

    if (life > 0.0) {
        // Bigger pieces are heavier for their area and fall clearly faster.
        float tau = mTau * clamp(size / max(sizeMid, 1e-4), 0.35, 2.8);
        float k = exp(-dt / tau);
        vec2 gv = vec2(0.0, -gravity) * tau;  // terminal velocity
        vec2 vOld = vel;
        vel = gv + (vOld - gv) * k;  // exact solution of linear drag
        vel += vec2(h21(fi, seed) - 0.5, h21(seed, fi + 5.0) - 0.5) * mTurb * vec2(1.0 / aspect, 1.0) * sqrt(dt) * 4.0;
        pos += gv * dt + (vOld - gv) * tau * (1.0 - k);
        float age = (1.0 - life) * mLife;

        // Pieces at the body's depth bounce off its moving surface.
        if (mCollide > 0.0 && age > 0.08 && abs(z) < 0.28 && texture(fieldTex, pos).r > 0.5) {
            vec2 gn = outlineGradient(pos);
            vec2 gP = vec2(gn.x / aspect, gn.y);
            if (length(gP) > 1e-6) {
                vec2 nrm = -gP / length(gP);
                vec2 vP = vec2(vel.x * aspect, vel.y);
                vec2 bP = texture(physTex, pos).rg * 1.6;
                bP.x *= aspect;
                vec2 vr = vP - bP;
                float vn = dot(vr, nrm);
                if (vn < 0.0) {
                    vec2 vt = vr - vn * nrm;
                    float r = mRest * mCollide;
                    float fr = mFric * mCollide;
                    vr = -r * vn * nrm + vt * (1.0 - fr);
                    spin += (vt.x * nrm.y - vt.y * nrm.x) * 40.0 * fr;  // grazing hits make it tumble
                    tiltSpeed += abs(vn) * 6.0 * fr;
                    vP = bP + vr;
                    vel = vec2(vP.x / aspect, vP.y);
                }
                float pen = max((texture(fieldTex, pos).g - 0.5) * 0.03, 0.0) + 0.004;
                pos += vec2(nrm.x / aspect, nrm.y) * pen * mCollide;
            }
        }

        if (mFloor > 0.5 && mCollide > 0.0 && gravity > 0.05) {
            float fy = 0.03 + size * 0.5;
            if (pos.y < fy) {
                pos.y = fy;
                if (vel.y < 0.0) {
                    vel.y = -vel.y * mRest;
                    if (vel.y < 0.06) vel.y = 0.0;  // settled
                    vel.x *= 1.0 - 0.7 * mFric;
                    spin *= 0.4;
                    tiltSpeed *= 0.3;
                }
                vel.x *= exp(-6.0 * dt * mFric);             // sliding friction
                tilt = mix(tilt, floor(tilt / kPi + 0.5) * kPi, 0.25);  // it lies down flat
            }
        }

        if (mCollide > 0.0) {
            if (pos.x < 0.0 && vel.x < 0.0) {
                pos.x = 0.0;
                vel.x = -vel.x * mRest;
            }
            if (pos.x > 1.0 && vel.x > 0.0) {
                pos.x = 1.0;
                vel.x = -vel.x * mRest;
            }
        }

        vz *= k;
        z = clamp(z + vz * dt, -1.1, 3.0);
        angle += spin * dt;
        spin *= exp(-dt / 1.5);
        tilt += tiltSpeed * dt;
        tiltSpeed *= exp(-dt / 2.0);
        life -= dt / (mLife * lifeScale);  // every piece lives its own time
        if (pos.x < -0.2 || pos.x > 1.2 || pos.y < -0.2 || pos.y > 1.35) life = 0.0;
    } else if (h21(fi, seed) < min(amount * 0.6 * mSpawn, 0.95)) {
        for (int j = 0; j < 24; ++j) {
            float fj = float(j);
            vec2 c = vec2(h21(1.37 * fi + fj, 1.1 * seed), h21(2.11 * fj + fi, 1.7 * seed + 3.0));
            vec2 bv = texture(physTex, c).rg * 1.6;
            float spd = length(bv * vec2(aspect, 1.0));
            float edge = 1.0 - abs(texture(fieldTex, c).b - 0.5) * 2.0;  // 1 on the outline
            float mot = useMotion > 0.5 ? texture(motionTex, c).r : 1.0;
            if (edge < 0.35 || mot < 0.3 || texture(fxTex, c).a < 0.6) continue;
            vec2 gn = outlineGradient(c);
            vec2 nout = length(gn) > 1e-5 ? -gn / length(gn) : vec2(0.0);
            bool drip = mDrip > 0.0 && nout.y < -0.55 && spd < 0.15;  // the underside of a slow body
            if (spd < 0.15 && !drip) continue;
            if (drip && h21(fi + 3.0, 2.3 * seed) > 0.25) continue;

            vec4 hh = vec4(h21(fi, seed + 7.0), h21(fi + 9.0, seed), h21(seed, 3.0 * fi), h21(0.7 * seed, fi + 11.0));
            float strong = smoothstep(0.15, 1.2, spd);  // gentle to violent move
            vec2 carried = bv * mInherit * inertia;
            pos = c;
            vel = drip ? vec2(0.0, -0.05)
                       : carried + nout * mPop * (0.6 + 0.8 * hh.z) * (0.5 + strong) * vec2(1.0 / aspect, 1.0) * inertia +
                             (hh.xy - 0.5) * vec2(0.14 / aspect, 0.14) * (0.5 + strong);
            z = 0.0;
            // Some fly at the camera, some away.
            vz = drip ? 0.0 : (hh.w - 0.5) * 2.0 * (1.8 * mPop + 0.15) * (0.4 + strong) * inertia;
            life = 1.0;
            gravity = mG >= 0.0 && mG < 0.5 ? 0.02 + 0.12 * hh.x : mG * (0.8 + 0.4 * hh.x);
            angle = 0.0;
            spin = (hh.y - 0.5) * 2.0 * mSpin * (0.5 + strong);
            tilt = 0.0;
            tiltSpeed = (hh.z - 0.5) * 2.0 * (1.2 * mSpin + 0.4) * (0.4 + strong);
            // Log-normal and wide: tiny bits and a few big chunks.
            float target = mSizeBy >= 0.0 ? mSizeMax : mSizeMin;
            size = mix(sizeMid, target, strong * abs(mSizeBy)) * (0.65 + 0.7 * hh.z) * exp((hh.w - 0.5) * 1.9);
            size = clamp(size, 0.4 * mSizeMin, 2.0 * mSizeMax);
            // Light pieces are flung harder, heavy ones lag.
            float massK = clamp(size / max(sizeMid, 1e-4), 0.4, 2.5);
            if (!drip) vel = (vel - carried) / sqrt(massK) + carried * (0.7 + 0.6 * fract(5.3 * hh.y));
            lifeScale = 0.6 + 0.8 * fract(7.31 * hh.x + hh.w);
            phaseSeed = 97.0 * hh.x;
            spawned = 1.0;
            break;
        }
    }

    vec4 out0 = vec4(pos, vel);
    vec4 out1 = vec4(max(life, 0.0), gravity, angle, spin);
    vec4 out2 = vec4(size, phaseSeed, spawned, lifeScale);
    vec4 out3 = vec4(z, vz, tilt, tiltSpeed);
    // A piece whose state went out of bounds is dropped rather than kept alive forever.
    if (!(finite4(out0) && finite4(out1) && finite4(out2) && finite4(out3))) {
        out0 = out1 = out2 = out3 = vec4(0.0);
    }
    fragColor = stage < 0.5 ? out0 : stage < 1.5 ? out1 : stage < 2.5 ? out2 : out3;
}
