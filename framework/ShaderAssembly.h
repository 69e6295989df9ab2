// Turns an effect's fragment source (an ordinary shader with its own main, written against
// the framework's GLSL library) into the texts that are compiled: the main text, and the
// pre-pass and memory-pass variants for effects that ask for them. Plain text work, no GL.
#pragma once

#include <string>
#include <vector>

namespace fx {

// Rewrites every call of the function `name` into a call of `replacement`. An occurrence
// counts only when it starts the text or follows a character that cannot continue an
// identifier or member access (letter, digit, '.', '_'), and when the next character after
// any spaces or tabs is '('.
std::string ReplaceCalls(const std::string& text, const std::string& name, const std::string& replacement);

// Points the built-ins that are undefined at the edges of their domain at the library's
// guarded fx versions (smoothstep, normalize, sqrt, pow, atan, log2, log).
std::string SubstituteBuiltins(const std::string& text);

// Replaces the first "void main()" (written exactly so) with "void <name>()"; a source
// without one is returned unchanged.
std::string RenameEntryPoint(const std::string& source, const std::string& name);

// Replaces every occurrence of `from`, left to right, resuming after each replacement.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to);

// The preprocessor switches the generic entry point reads.
struct AssemblySwitches {
    bool genericInertia = false;
    bool make3D = false;
    bool motionReveal = false;
    bool brand = false;
};

// Four "#define FX_... 0|1" lines in fixed order, without a line break after the last.
std::string DefineBlock(const AssemblySwitches& switches);

// The fixed GLSL pieces the texts are made of.
struct AssemblyPieces {
    std::string builtins;  // guarded built-ins, kept out of the substitution
    std::string common;    // the common library
    std::string entry;     // generic entry point, calls fxMainNX7
    std::string mainPrelude;
    std::string prePrelude;
    std::string preEntry;
    std::string statePrelude;
    std::string stateEntry;
};

// The files of shaders/library/ that make up the common library, in the order of its text
// (GLSL needs every function declared before its use). The folder's other two files, the
// guarded built-ins and the generic entry point, have their own places in the texts.
const std::vector<std::string>& LibraryFiles();

// A shaders/library/ file's text as it goes into a program. Every file there opens with a
// header of "//" lines ended by one empty line, saying what the file offers; the header is
// left out of the programs. A text without such a header is returned whole.
std::string WithoutFileHeader(const std::string& text);

// The common library text: the files' texts without their headers, one empty line between two.
std::string JoinLibraryFiles(const std::vector<std::string>& texts);

// The pieces compiled into the library.
const AssemblyPieces& EmbeddedPieces();

std::string AssembleMainText(const std::string& source, const AssemblySwitches& switches,
                             const AssemblyPieces& pieces = EmbeddedPieces());
std::string AssemblePreText(const std::string& source, const AssemblyPieces& pieces = EmbeddedPieces());
std::string AssembleStateText(const std::string& source, const AssemblyPieces& pieces = EmbeddedPieces());

}  // namespace fx
