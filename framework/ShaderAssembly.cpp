/*
 * Builds the final shader texts by joining fixed GLSL pieces with an effect's source. The effect's
 * main is renamed so that the entry piece can follow it, the common library goes in front, and
 * calls to certain built-ins in that joined part are pointed at guarded versions. The main text
 * also gets a block of defines, while the pre and state texts share AssembleVariant and differ in
 * prelude and entry. The functions work on copies, and the embedded pieces are loaded once, at
 * first use.
 */
#include "framework/ShaderAssembly.h"

#include "embedded/EmbeddedResource.h"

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
    // The prelude and the guarded built-ins stay outside the substitution. A guarded function
    // whose inner call to the real built-in was rewritten would call itself, and GLSL forbids
    // recursion.
    return prelude + pieces.builtins + SubstituteBuiltins(pieces.common + renamed + entry);
}

std::string Piece(const std::string& path) { return std::string(embedded::Resource(path)); }

std::string LibraryPiece(const std::string& path) { return WithoutFileHeader(Piece(path)); }

}  // namespace

std::string ReplaceCalls(const std::string& text, const std::string& name, const std::string& replacement) {
    if (name.empty()) return text;
    std::string result = text;
    size_t p = result.find(name);
    while (p != std::string::npos) {
        if (IsCallAt(result, p, name.size())) {
            result.replace(p, name.size(), replacement);
            // Together with the step of one below, the search resumes right behind the inserted
            // text, so a replacement containing the name is not rewritten again. For "sqrt" found
            // at 10, "fxSqrt" fills 10 to 15, p becomes 15 and the search goes on at 16.
            p += replacement.size() - 1;
        }
        p = result.find(name, p + 1);
    }
    return result;
}

std::string SubstituteBuiltins(const std::string& text) {
    static const std::pair<const char*, const char*> kPairs[] = {
        {"smoothstep", "fxSmoothstep"},
        {"normalize", "fxNormalize"},
        {"sqrt", "fxSqrt"},
        {"pow", "fxPow"},
        {"atan", "fxAtan"},
        {"log2", "fxLog2"},
        {"log", "fxLog"},
    };
    std::string result = text;
    // The order of the pairs does not matter: "log" is not taken for a call inside "log2(",
    // because the character after it is '2' and not '('.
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
    // An empty string is found at every position, so the loop below would never end.
    if (from.empty()) return text;
    std::string result = text;
    // Resuming behind the inserted text lets `to` contain `from` without being replaced again.
    for (size_t p = result.find(from); p != std::string::npos; p = result.find(from, p + to.size())) {
        result.replace(p, from.size(), to);
    }
    return result;
}

std::string DefineBlock(const AssemblySwitches& switches) {
    // A switch that is off is still defined, as 0, so the GLSL has to test it with #if; #ifdef
    // would hold either way.
    const auto line = [](const char* name, bool on) { return std::string("#define ") + name + (on ? " 1" : " 0"); };
    return line("FX_GENERIC_INERTIA", switches.genericInertia) + "\n" + line("FX_MAKE_3D", switches.make3D) + "\n" +
           line("FX_MOTION_REVEAL", switches.motionReveal) + "\n" + line("FX_BRAND", switches.brand);
}

const std::vector<std::string>& LibraryFiles() {
    static const std::vector<std::string> files = {
        "shaders/library/uniforms.glsl",  "shaders/library/coords.glsl", "shaders/library/hash.glsl",
        "shaders/library/noise.glsl",     "shaders/library/input.glsl",  "shaders/library/volume3d.glsl",
        "shaders/library/gradients.glsl", "shaders/library/output.glsl", "shaders/library/studio3d.glsl",
        "shaders/library/hud.glsl",       "shaders/library/brand.glsl",
    };
    return files;
}

std::string WithoutFileHeader(const std::string& text) {
    size_t p = 0;
    // p stands at the start of a line on each round. It can reach the end of the text but not pass
    // it, which compare needs in order not to throw.
    while (text.compare(p, 2, "//") == 0) {
        p = text.find('\n', p);
        if (p == std::string::npos) return text;
        ++p;
    }
    // The header counts only when an empty line ends it: "// a\n\nfloat x;" becomes "float x;",
    // while "// a\nfloat x;" comes back whole, since its comment may belong to the code.
    if (p == 0 || text.compare(p, 1, "\n") != 0) return text;
    return text.substr(p + 1);
}

std::string JoinLibraryFiles(const std::vector<std::string>& texts) {
    std::string library;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) library += '\n';
        library += WithoutFileHeader(texts[i]);
    }
    return library;
}

const AssemblyPieces& EmbeddedPieces() {
    static const AssemblyPieces pieces = [] {
        std::vector<std::string> library;
        for (const std::string& file : LibraryFiles()) library.push_back(Piece(file));
        // The values fill the fields by position. All of them are strings, so two swapped entries
        // would compile and show up only in the assembled shaders.
        return AssemblyPieces{
            LibraryPiece("shaders/library/builtins.glsl"),  JoinLibraryFiles(library),
            LibraryPiece("shaders/library/entry.glsl"),     Piece("framework/assembly/main_prelude.glsl"),
            Piece("framework/assembly/pre_prelude.glsl"),   Piece("framework/assembly/pre_entry.glsl"),
            Piece("framework/assembly/state_prelude.glsl"), Piece("framework/assembly/state_entry.glsl"),
        };
    }();
    return pieces;
}

std::string AssembleMainText(const std::string& source, const AssemblySwitches& switches,
                             const AssemblyPieces& pieces) {
    // This is a plain text replacement without regard to word limits, so "i_uv2" becomes "fxUV2".
    // It touches the effect's source alone, not the library or the entry piece.
    const std::string effect = ReplaceAll(RenameEntryPoint(source, "fxMainNX7"), "i_uv", "fxUV");
    // The define block ends without a line break, so the main prelude has to begin with one, or
    // its first line would run into the last define.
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
