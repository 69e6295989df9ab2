// The person-segmentation network of one model choice on the GPU: the embedded model read into
// a graph once per process, its weights uploaded into the current GL context by each instance
// (about 0.5 MB), its programs shared by the instances of the context (NetworkPrograms.h) and
// built in the background of the frames.
#pragma once

#include "ffgl/gl/Gl.h"
#include "matte/MatteSettings.h"

#include <memory>
#include <string>

namespace net {
class GpuNetwork;
}

namespace matte {

class PersonNetwork {
public:
    PersonNetwork();
    ~PersonNetwork();
    PersonNetwork(const PersonNetwork&) = delete;
    PersonNetwork& operator=(const PersonNetwork&) = delete;

    // Starts making the network of `model` ready in the current context in place of another
    // model's: plans its passes and uploads its weights, compiling nothing (see Build). With a
    // width and height, at that input size instead of the model's own (a portrait crop, say).
    // False (and a message in Error) when the model cannot be read or its passes not made.
    bool Start(ModelChoice model, int inputWidth = 0, int inputHeight = 0);
    // Builds a few of the missing programs and draws each pass once on `input` (the texture
    // Run would get), for a few milliseconds of the host's frame; true once the network can
    // run. False with a message in Error after a failed build.
    bool Build(GLuint input);
    void Release();

    bool IsReady() const;
    ModelChoice Model() const { return model_; }
    int InputWidth() const;
    int InputHeight() const;
    // Runs the network on an upright texture of the input size (rgb in 0..1).
    void Run(GLuint input);
    // The person probability (r) at the output tensor's size, upright.
    GLuint Output() const;
    const std::string& Error() const { return error_; }

private:
    std::unique_ptr<net::GpuNetwork> gpu_;
    ModelChoice model_ = ModelChoice::General;
    std::string error_;
};

}  // namespace matte
