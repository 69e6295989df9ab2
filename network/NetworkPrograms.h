// The network's programs of one GL context, shared by every runner in it and kept while one
// still holds them (reference-counted, keyed by the current context as the framework's shared
// targets are), so a second instance or a switch of model compiles nothing. They are built
// in the background of the frames: with a parallel shader compile extension a build's
// completion is polled without waiting, and only a few builds start per call, so no call
// holds the host's render thread for long. The internal vertex stage is compiled once for all.
// No lock: every instance of a process is driven from the host's one render thread.
#pragma once

#include "ffgl/gl/ShaderProgram.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace net {

// The uniform-buffer binding point the weights are read from while a pass draws.
constexpr GLuint kNetWeightsBinding = 0;

class NetworkPrograms {
public:
    // The set of the current context, made on first need.
    static NetworkPrograms* Join();
    // Lets go of `set` (the context must be current); the last one out deletes the programs.
    static void Leave(NetworkPrograms*& set);

    // The program of a fragment resource with #define lines in front, registered for building
    // on first ask. The pointer stays valid while the set lives.
    struct Program {
        std::string fragment;  // the whole fragment text
        ffgl::ShaderProgram program;
        bool started = false;
        bool failed = false;
        // Drawn once in this context: a software renderer has made its machine code, so a
        // runner that joins later (another instance, a switch of model) need not pace its
        // first draw.
        bool drawn = false;
    };
    Program* Want(const std::string& resource, const std::string& lines);

    // Polls the builds under way and starts at most `starts` more. True when every program
    // asked for is ready; a failed build is reported as the shader errors are and makes Failed
    // true. A count rather than a time, so that the frame a network becomes ready in does not
    // depend on how fast the machine is: two runs of the same frames give the same pictures.
    bool Build(int starts);
    bool Failed() const { return failed_; }

    size_t ProgramCount() const { return programs_.size(); }

private:
    NetworkPrograms() = default;
    void ReleaseAll();

    void* context_ = nullptr;
    int references_ = 0;
    GLuint vertex_ = 0;
    bool vertexFailed_ = false;
    bool failed_ = false;
    std::map<std::string, std::unique_ptr<Program>> programs_;
    // The programs in the order first asked for (a network's pass order), the order they are
    // built in, so that a network's first passes can be drawn while later ones still build.
    std::vector<Program*> order_;
};

}  // namespace net
