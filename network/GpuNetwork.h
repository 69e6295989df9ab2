// The person-segmentation network on the GPU: every tensor in a float texture, four channels
// per texel (see NetTensor.glsl for the layout), each operator a fragment pass with a following
// activation operator (and after a convolution, a residual addition) folded into it (see
// PassPlan.h), the weights uploaded once into one uniform buffer, a range of it per pass. Tensors are RGBA32F: with
// float32 throughout the result stays within a few 1e-5 of a tensor's scale of the CPU reference over the whole
// network, where half floats would lose about 1e-3 at every layer.
#pragma once

#include "ffgl/gl/InternalProgram.h"
#include "ffgl/gl/OffscreenTarget.h"
#include "ffgl/gl/ScreenQuad.h"
#include "network/NetworkGraph.h"
#include "network/PassPlan.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace net {

class GpuNetwork {
public:
    GpuNetwork() = default;
    // Frees memory only: GL objects go with Release, while the context is current.
    ~GpuNetwork() = default;
    GpuNetwork(const GpuNetwork&) = delete;
    GpuNetwork& operator=(const GpuNetwork&) = delete;

    // With a current GL context: compiles the programs, uploads the weights and allocates the
    // tensor textures, replacing the tensors and weights prepared before. The programs compiled
    // for an earlier graph in this context are kept and serve every pass that needs the same
    // one, so a graph of the same layers (the other model) compiles nothing again. False, with
    // Error() saying why in one line, when something cannot be made (everything made so far is
    // released again).
    bool Prepare(const NetworkGraph& graph);
    // Frees every GL object, the programs too (the context must be current); Run does nothing
    // until the next Prepare.
    void Release();
    bool IsPrepared() const { return !passes_.empty(); }
    const std::string& Error() const { return error_; }

    // The input tensor's width and height.
    int InputWidth() const { return inputWidth_; }
    int InputHeight() const { return inputHeight_; }

    // Runs the whole network on `input`, a texture of the input's size whose r, g, b hold the
    // input tensor's channels (of a wider input, its slices side by side as every tensor's).
    // Issues no read-back and no wait, and leaves the GL state as it found it.
    void Run(GLuint input);
    // The output tensor's texture: its width x height, its channels in r, g, b, a.
    GLuint Output() const;

    // The passes one by one, for measuring them: pass `index` alone, on the textures the
    // passes before it wrote (the same GL state guarantees as Run).
    size_t PassCount() const { return passes_.size(); }
    const NetOperator& PassOperator(size_t index) const { return passes_[index].plan.op; }
    void RunPasses(GLuint input, size_t first, size_t end);

    // The bytes of the weights' uniform buffer.
    size_t WeightBytes() const { return weightBytes_; }

    // The texture holding a tensor after Run; 0 for one that no texture holds (a constant
    // folded into weights, or the input of an activation folded into the pass before it).
    GLuint TensorTexture(int tensor) const;

private:
    struct Pass {
        PlannedPass plan;
        ffgl::InternalProgram* program = nullptr;
    };

    bool Fail(const std::string& message);
    // Frees the tensor textures, constants, weights and passes; the programs stay.
    void ReleaseTensors();
    bool MakeObjects(const NetworkGraph& graph, const PassPlan& plan);
    ffgl::InternalProgram* Program(const std::string& resource, const std::string& lines);
    static void SetUniforms(const PlannedPass& pass, ffgl::ShaderProgram& program);
    void Draw(Pass& pass, GLuint input);
    GLuint Texture(int tensor, GLuint input) const;

    std::vector<Pass> passes_;
    std::vector<ffgl::OffscreenTarget> targets_;  // per tensor; empty for those no pass writes
    std::vector<GLuint> constants_;               // per tensor: constants read as data, else 0
    GLuint weights_ = 0;                          // uniform buffer
    size_t weightBytes_ = 0;
    GLsizeiptr blockBytes_ = 0;  // the range bound for each weighted pass
    std::map<std::string, std::unique_ptr<ffgl::InternalProgram>> programs_;
    ffgl::ScreenQuad quad_;
    int inputTensor_ = -1;
    int outputTensor_ = -1;
    int inputWidth_ = 0;
    int inputHeight_ = 0;
    std::string error_;
};

}  // namespace net
