// The person-segmentation network on the GPU: every tensor in a float texture, four channels
// per texel (see NetTensor.glsl for the layout), each operator a fragment pass with a following
// activation operator (and after a convolution, a residual addition) folded into it (see
// PassPlan.h), the weights uploaded once into one uniform buffer, a range of it per pass.
// Tensors are RGBA32F: with float32 throughout the result stays within a few 1e-5 of a
// tensor's scale of the CPU reference over the whole network, where half floats would lose
// about 1e-3 at every layer. Every size is a uniform, so the same programs serve the network at
// any input size, and they are shared by every runner in the GL context (NetworkPrograms.h).
#pragma once

#include "ffgl/gl/OffscreenTarget.h"
#include "ffgl/gl/ScreenQuad.h"
#include "ffgl/gl/TextureUnitBindings.h"
#include "network/NetworkGraph.h"
#include "network/NetworkPrograms.h"
#include "network/PassPlan.h"

#include <array>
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

    // With a current GL context: plans the passes, uploads the weights and allocates the
    // tensor textures, replacing the tensors and weights made before, and asks the context's
    // shared programs for the passes' programs without building any (see Build). With an
    // input width and height, the network runs at that input size instead of the graph's own
    // (GraphAtInputSize), with the same weights and programs. False, with Error() saying why
    // in one line, when something cannot be made (everything made so far is released again).
    bool Start(const NetworkGraph& graph, int inputWidth = 0, int inputHeight = 0);
    // Builds the programs still missing and draws each pass once on `input` (the texture Run
    // would get), in this call starting at most `steps` program builds and drawing at most
    // `steps` programs for their first time in this context (the passes of programs drawn
    // before, by this runner or another, come along at no cost); true once the network is
    // ready to run. False with Error() set when a program fails.
    bool Build(int steps, GLuint input);
    // Start and Build until ready, waiting for every program: for tools and tests.
    bool Prepare(const NetworkGraph& graph, int inputWidth = 0, int inputHeight = 0);
    // Frees every GL object and lets go of the shared programs (the context must be current);
    // Run does nothing until the next Start.
    void Release();
    // Whether Run runs the network: started and every program built.
    bool IsPrepared() const { return ready_; }
    const std::string& Error() const { return error_; }

    // The input tensor's width and height (of the last Start, even while building).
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
    // The distinct programs this context's runners have asked for.
    size_t ProgramCount() const { return programs_ ? programs_->ProgramCount() : 0; }
    // The bytes of the weights' uniform buffer.
    size_t WeightBytes() const { return weightBytes_; }

    // The texture holding a tensor after Run; 0 for one that no texture holds (a constant
    // folded into weights, or the input of an activation folded into the pass before it).
    GLuint TensorTexture(int tensor) const;

private:
    struct Pass {
        PlannedPass plan;
        NetworkPrograms::Program* program = nullptr;
    };

    bool Fail(const std::string& message);
    // Frees the tensor textures, constants, weights and passes; the programs stay.
    void ReleaseTensors();
    bool MakeObjects(const NetworkGraph& graph, const PassPlan& plan);
    static void SetUniforms(const PlannedPass& pass, ffgl::ShaderProgram& program);
    void Draw(Pass& pass, GLuint input, ffgl::TextureUnitBindings& textures);
    void DrawPasses(GLuint input, size_t first, size_t end);
    GLuint Texture(int tensor, GLuint input) const;

    std::vector<Pass> passes_;
    std::vector<ffgl::OffscreenTarget> targets_;  // per tensor; empty for those no pass writes
    std::vector<GLuint> constants_;               // per tensor: constants read as data, else 0
    GLuint weights_ = 0;                          // uniform buffer
    size_t weightBytes_ = 0;
    GLsizeiptr blockBytes_ = 0;  // the range bound for each weighted pass
    NetworkPrograms* programs_ = nullptr;
    ffgl::ScreenQuad quad_;
    bool ready_ = false;
    size_t drawnOnce_ = 0;  // the passes drawn once since Start
    int inputTensor_ = -1;
    int outputTensor_ = -1;
    int inputWidth_ = 0;
    int inputHeight_ = 0;
    std::string error_;
};

}  // namespace net
