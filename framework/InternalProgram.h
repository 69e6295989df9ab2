// One of the framework's own programs: the shared internal vertex stage with a fragment text
// from the embedded resources. Programs needed only by some frames are compiled on first
// need; a failed compile is latched so it is not retried every frame.
#pragma once

#include "ffgl/gl/ShaderProgram.h"

#include <string>

namespace fx {

// The fragment text compiled for a pass resource: the resource with the functions shared by
// every pass (framework/InternalCommon.glsl) put right after its first line, the #version
// line, and each line `#include "name"` replaced by the embedded resource of that name (which
// includes nothing itself), for code a few passes share. A text without a line break (a
// missing resource) is returned unchanged.
std::string InternalFragmentText(const std::string& fragmentResource);

class InternalProgram {
public:
    explicit InternalProgram(std::string fragmentResource) : fragmentResource_(std::move(fragmentResource)) {}

    // Compiles now; false after a compile or link error (already reported).
    bool Compile();
    // Compiles on the first call; after a failure answers false until Release.
    bool EnsureCompiled();
    // Deletes the program and clears the failure latch.
    void Release();

    bool IsReady() const { return program_.IsReady(); }
    bool HasFailed() const { return failed_; }
    ffgl::ShaderProgram& Program() { return program_; }

private:
    std::string fragmentResource_;
    ffgl::ShaderProgram program_;
    bool failed_ = false;
};

}  // namespace fx
