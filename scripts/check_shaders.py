#!/usr/bin/env python3
"""Assemble effect fragment programs the way the framework does and validate them.

For each configuration the script builds the full fragment text (host kit header,
parameter uniforms, define block, main prelude, guarded built-ins, then the
call-rewritten library + effect + entry point), lints it and runs
`glslangValidator -S frag` on it. The effect defaults to shaders/flir.glsl when it
exists, otherwise to a minimal effect that touches every library entry.

Usage: scripts/check_shaders.py [--effect FILE] [--keep DIR]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

HEADER = """#version 410 core
out vec4 fragColor;
uniform vec2 resolution;
uniform float time;
uniform float deltaTime;
uniform int frame;
uniform float bpm;
uniform float phase;
in vec2 i_uv;
uniform sampler2D inputTexture;
"""

FLIR_PARAMS = [
    "Blob_Source", "Threshold", "Max_Blobs", "Blob_Smooth", "Contrast", "HUD", "Edge",
    "Background", "Text_Size", "Motion_Sens", "Motion_Decay", "Volume_3D", "Mix",
    "Title", "Left_Info", "Right_Info", "Lock_Text", "Bottom_Info", "Font", "Logo",
    "Logo_Place", "Logo_Size", "Logo_X", "Logo_Y", "Logo_Opacity", "Studio_3D", "Debris",
    "Collide", "Ground", "Material", "Edge_Smooth", "Inertia", "Scope", "Mask_Source",
    "Luma_Key", "Render_Scale",
]
MOTION_PARAMS = ["Motion_Mode", "Motion", "Motion_Sens", "Motion_Decay"]
FRAMEWORK_PARAMS = ["Studio_3D", "Debris", "Collide", "Ground", "Material", "Edge_Smooth",
                    "Inertia", "Scope", "Mask_Source", "Luma_Key", "Render_Scale"]

MAIN_PRELUDE = ("\nvec2 fxUV;\nvec2 fxUV0;\nuniform sampler2D revealField;\n"
                "uniform sampler2D inertiaField;\nuniform float fxInertiaPre;\n")

# Touches the library's public functions so that any signature mismatch shows up.
MINIMAL_EFFECT = """
void main()
{
    vec2 uv = i_uv / maxUV;
    vec2 P = toP(uv);
    vec4 c = srcPM(uv);
    vec3 s = srcRGB(uv) + hash32(P) * hash11(time) + vec3(hash21(P), hash22(P)) * vnoise(P);
    s += vec3(fbm2(P), fbm3(vec3(P, time)), snoise(vec3(P, beatClock)));
    s = vol3D(s, uv, 0.5) + grad4(maskAt(uv) * maskOf(c), hex(0x102030), s, s, vec3(1.0)) * PI / TAU;
    vec4 f = field(uv) + motionAt(uv) + stateAt(uv) + stateCell(uv) + preAt(uv) + preCell(uv);
    f += echoAt(echoCount, uv) * echoAge + vec4(stateDt + float(stateIter), stateTexel, 0.0);
    f += vec4(fieldGrad(uv, 0) + bodyVelP(uv) + inertiaP(uv) + toUV(P) * PX() + preTexel, 0.0, 0.0);
    vec4 o = vol3DPM(c, uv, 0.3) + make3DPM(c, uv, 0.5, 0.5, 0.5) + outPM(s, f.a);
    o = over(rimTube3(uv, 0.5, s, s, vec3(1.0), 0.5, 0.2, 0.3), o);
    float ink = brandL(0, P, vec2(0.1), 0.05) + brandR(1, P, vec2(0.9), 0.05) + brandC(2, P, vec2(0.5), 0.05);
    ink += brandLB(0, P, vec2(0.1), 0.05, 0.5) + brandRB(1, P, vec2(0.1), 0.05, 0.5) + brandW(3);
    ink += brandText(0, P, vec2(0.0), 0.1) + brandInk(0, P) + brandLogoGap(0.1) + brandLogoLod(0.1);
    vec4 logo = brandLogoBeside(P, vec2(0.2), 0.05) + brandLogoAfter(P, vec2(0.2), 0.05, 0.3);
    logo += brandLogoAt(P, vec2(0.0), 0.2) + brandLogoPM(uv) + brandLogoPML(uv, 1.0);
    if (brandHasLogo() && brandWithText()) logo *= brandLogoAsp();
    vec3 col = o.rgb;
    float alpha = o.a;
    hudOver(col, alpha, logo + vec4(ink));
    fragColor = safePM(vec4(col, alpha) * rot2(0.3)[0].x + vec4(luma(s)) * pow(0.5, 2.0));
    fragColor.a = fxUV.x + fxUV0.y + smoothstep(0.0, 1.0, sqrt(log(log2(atan(1.0, 2.0)))));
}
"""

BUILTIN_PAIRS = [("smoothstep", "fxSmoothstep"), ("normalize", "fxNormalize"), ("sqrt", "fxSqrt"),
                 ("pow", "fxPow"), ("atan", "fxAtan"), ("log2", "fxLog2"), ("log", "fxLog")]


def replace_calls(text, name, replacement):
    p = text.find(name)
    while p != -1:
        before = text[p - 1] if p > 0 else ""
        if not (before.isascii() and (before.isalnum() or before in "._")):
            i = p + len(name)
            if i < len(text):
                while i < len(text) and text[i] in " \t":
                    i += 1
                if i < len(text) and text[i] == "(":
                    text = text[:p] + replacement + text[p + len(name):]
                    p = p + len(replacement) - 1
        p = text.find(name, p + 1)
    return text


def substitute_builtins(text):
    for name, replacement in BUILTIN_PAIRS:
        text = replace_calls(text, name, replacement)
    return text


def read(rel):
    with open(os.path.join(ROOT, rel), encoding="utf-8") as f:
        return f.read()


def assemble(effect, params, switches):
    effect = effect.replace("void main()", "void fxMainNX7()", 1).replace("i_uv", "fxUV")
    defines = "\n".join("#define %s %d" % (k, v) for k, v in switches)
    uniforms = "".join("uniform float %s;\n" % p for p in params)
    body = substitute_builtins(read("shaders/fx_common.glsl") + effect + read("shaders/fx_entry.glsl"))
    return HEADER + uniforms + defines + MAIN_PRELUDE + read("shaders/fx_builtins.glsl") + body


def lint(text):
    problems = []
    lines = text.split("\n")
    if lines[0] != "#version 410 core":
        problems.append("first line is not '#version 410 core'")
    if sum(1 for l in lines if l.strip().startswith("#version")) != 1:
        problems.append("more than one #version line")
    for bad in ("#extension", "texture2D", "gl_FragColor"):
        if bad in text:
            problems.append("contains " + bad)
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--effect", help="effect fragment source (default shaders/flir.glsl or a minimal one)")
    ap.add_argument("--keep", help="write the assembled texts into this directory")
    args = ap.parse_args()

    validator = shutil.which("glslangValidator")
    if not validator:
        sys.exit("glslangValidator not found on PATH")

    if args.effect:
        effects = [(args.effect, open(args.effect, encoding="utf-8").read())]
    else:
        effects = [("minimal", MINIMAL_EFFECT)]
        flir = os.path.join(ROOT, "shaders/flir.glsl")
        if os.path.exists(flir):
            effects.append(("flir", open(flir, encoding="utf-8").read()))

    names = ("FX_GENERIC_INERTIA", "FX_MAKE_3D", "FX_MOTION_REVEAL", "FX_BRAND")
    configs = [
        ("thermal", FLIR_PARAMS, (1, 1, 0, 1)),
        ("all-on", MOTION_PARAMS + FRAMEWORK_PARAMS, (1, 1, 1, 1)),
        ("all-off", ["Edge_Smooth", "Inertia", "Scope", "Mask_Source", "Luma_Key"], (0, 0, 0, 0)),
    ]
    failed = False
    tmp = args.keep or tempfile.mkdtemp(prefix="nx7glsl")
    for ename, esrc in effects:
        # The thermal look declares its own parameters, so it is only checked in its own
        # configuration; the minimal effect also goes through the other switch settings.
        for cname, params, values in (configs if ename == "minimal" else configs[:1]):
            text = assemble(esrc, params, list(zip(names, values)))
            path = os.path.join(tmp, "%s-%s.frag" % (ename, cname))
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            problems = lint(text)
            r = subprocess.run([validator, "-S", "frag", "-l", path], capture_output=True, text=True)
            ok = r.returncode == 0 and not problems
            failed |= not ok
            print("%-8s %-8s %s" % (ename, cname, "ok" if ok else "FAILED"))
            if not ok:
                print("\n".join(problems))
                print(r.stdout + r.stderr)
    if not args.keep:
        shutil.rmtree(tmp)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
