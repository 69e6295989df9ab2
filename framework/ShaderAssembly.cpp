#include "framework/ShaderAssembly.h"

#include "framework/EmbeddedResource.h"

#include <utility>

namespace fx {
namespace {

bool ContinuesIdentifier(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
}

bool IsCallAt(const std::string& text, size_t p, size_t nameLength) {
    if (p > 0 && ContinuesIdentifier(text[p - 1])) return false;
    size_t i = p + nameLength;
    if (i >= text.size()) return false;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    return i < text.size() && text[i] == '(';
}

// The variants compile the effect's own main under another name and call their own entry.
std::string AssembleVariant(const std::string& source, const std::string& prelude, const std::string& entry,
                            const AssemblyPieces& pieces) {
    const std::string renamed = RenameEntryPoint(source, "fxUnusedMainNX7");
    return prelude + pieces.builtins + SubstituteBuiltins(pieces.common + renamed + entry);
}

std::string Piece(const char* path) { return std::string(embedded::Resource(path)); }

}  // namespace

std::string ReplaceCalls(const std::string& text, const std::string& name, const std::string& replacement) {
    if (name.empty()) return text;
    std::string result = text;
    size_t p = result.find(name);
    while (p != std::string::npos) {
        if (IsCallAt(result, p, name.size())) {
            result.replace(p, name.size(), replacement);
            p += replacement.size() - 1;
        }
        p = result.find(name, p + 1);
    }
    return result;
}

std::string SubstituteBuiltins(const std::string& text) {
    static const std::pair<const char*, const char*> kPairs[] = {
        {"smoothstep", "fxSmoothstep"}, {"normalize", "fxNormalize"}, {"sqrt", "fxSqrt"}, {"pow", "fxPow"},
        {"atan", "fxAtan"},             {"log2", "fxLog2"},           {"log", "fxLog"},
    };
    std::string result = text;
    for (const auto& [name, replacement] : kPairs) result = ReplaceCalls(result, name, replacement);
    return result;
}

std::string RenameEntryPoint(const std::string& source, const std::string& name) {
    static const std::string kEntry = "void main()";
    std::string result = source;
    const size_t p = result.find(kEntry);
    if (p != std::string::npos) result.replace(p, kEntry.size(), "void " + name + "()");
    return result;
}

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    std::string result = text;
    for (size_t p = result.find(from); p != std::string::npos; p = result.find(from, p + to.size())) {
        result.replace(p, from.size(), to);
    }
    return result;
}

std::string DefineBlock(const AssemblySwitches& switches) {
    const auto line = [](const char* name, bool on) { return std::string("#define ") + name + (on ? " 1" : " 0"); };
    return line("FX_GENERIC_INERTIA", switches.genericInertia) + "\n" + line("FX_MAKE_3D", switches.make3D) + "\n" +
           line("FX_MOTION_REVEAL", switches.motionReveal) + "\n" + line("FX_BRAND", switches.brand);
}

const AssemblyPieces& EmbeddedPieces() {
    static const AssemblyPieces pieces = {
        Piece("shaders/fx_builtins.glsl"),
        Piece("shaders/fx_common.glsl"),
        Piece("shaders/fx_entry.glsl"),
        Piece("framework/assembly/main_prelude.glsl"),
        Piece("framework/assembly/pre_prelude.glsl"),
        Piece("framework/assembly/pre_entry.glsl"),
        Piece("framework/assembly/state_prelude.glsl"),
        Piece("framework/assembly/state_entry.glsl"),
    };
    return pieces;
}

std::string AssembleMainText(const std::string& source, const AssemblySwitches& switches,
                             const AssemblyPieces& pieces) {
    const std::string effect = ReplaceAll(RenameEntryPoint(source, "fxMainNX7"), "i_uv", "fxUV");
    return DefineBlock(switches) + pieces.mainPrelude + pieces.builtins +
           SubstituteBuiltins(pieces.common + effect + pieces.entry);
}

std::string AssemblePreText(const std::string& source, const AssemblyPieces& pieces) {
    return AssembleVariant(source, pieces.prePrelude, pieces.preEntry, pieces);
}

std::string AssembleStateText(const std::string& source, const AssemblyPieces& pieces) {
    return AssembleVariant(source, pieces.statePrelude, pieces.stateEntry, pieces);
}

}  // namespace fx
