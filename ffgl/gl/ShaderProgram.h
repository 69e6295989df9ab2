// A linked GLSL program built from vertex, optional geometry and fragment sources, with
// uniforms set by name.
#pragma once

#include "ffgl/gl/Gl.h"

#include <string>
#include <unordered_map>

namespace ffgl {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links the sources, replacing any program held before. A compile or link
    // error is reported (see ReportShaderError) and leaves the object empty.
    bool Compile(const std::string& vertexSource, const std::string& fragmentSource);
    bool Compile(const std::string& vertexSource, const std::string& geometrySource, const std::string& fragmentSource);
    // Starts compiling and linking without waiting where the driver compiles in parallel;
    // Poll says when the program is ready. Replaces any program held before.
    void StartCompile(const std::string& vertexSource, const std::string& fragmentSource);
    // The same with a vertex shader compiled once and shared by several programs: it is
    // attached, never deleted here.
    void StartCompile(GLuint sharedVertexShader, const std::string& fragmentSource);
    enum class Progress { kCompiling, kReady, kFailed };
    // Never waits while the driver reports the build as unfinished; a finished build that
    // failed is reported like Compile's errors and leaves the object empty.
    Progress Poll();
    // Deletes the program (GL context required); an empty program is left alone.
    void Release();

    bool IsReady() const { return program_ != 0; }
    GLuint Handle() const { return program_; }

    // Location of a uniform (-1 when the program has none of that name), looked up once.
    GLint Location(const std::string& name);

    // Uniform setters by name; they address this program whether or not it is bound.
    // Names the program does not use are ignored, as GL ignores location -1.
    void SetFloat(const std::string& name, float value);
    void SetInt(const std::string& name, int value);
    void SetBool(const std::string& name, bool value);
    void SetVec2(const std::string& name, float x, float y);
    void SetVec3(const std::string& name, float x, float y, float z);
    void SetVec4(const std::string& name, float x, float y, float z, float w);
    void SetVec4Array(const std::string& name, const float* values, int count);

private:
    GLuint program_ = 0;
    GLuint pendingProgram_ = 0;  // linked but not yet checked
    GLuint pendingShaders_[2] = {};
    GLuint sharedVertex_ = 0;  // attached to the pending program, owned elsewhere
    std::unordered_map<std::string, GLint> locations_;
};

// True when the driver builds programs in the background (a parallel shader compile
// extension), so StartCompile returns before the build is done.
bool DriverCompilesInParallel();

// Writes a shader diagnostic to the debugger output (followed by a line break) and as one line
// to standard output.
void ReportShaderError(const std::string& message);

}  // namespace ffgl
