#include "network/GpuNetwork.h"

#include "ffgl/gl/PassDraw.h"
#include "ffgl/gl/ScopedBindings.h"
#include "ffgl/gl/ScopedDrawState.h"
#include "network/PassPlan.h"
#include "network/TensorLayout.h"

#include <algorithm>

namespace net {
namespace {

// The uniform-buffer binding point the weights are read from while a pass draws.
constexpr GLuint kWeightsBinding = 0;
// The Weights block every program declares is this many vec4 (64 KiB, what desktop drivers
// offer), or the driver's block size if smaller; the largest layer of the segmentation models
// needs about 17 KiB.
constexpr int kMaxWeightVec4s = 4096;

// A float texture read with texelFetch only; the unit's binding is put back.
GLuint UploadTexture(int width, int height, const std::vector<float>& rgba) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0) return 0;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    {
        ffgl::ScopedPixelUnpackBufferBinding clientMemory(0);
        ffgl::ScopedPixelStore tightRows(ffgl::ScopedPixelStore::Direction::kUnpack, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, rgba.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return texture;
}

// A uniform buffer holding `values`; the generic uniform buffer binding is put back.
GLuint UploadUniformBuffer(const std::vector<float>& values) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    if (buffer == 0) return 0;
    GLint previous = 0;
    glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &previous);
    glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(values.size() * sizeof(float)), values.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, static_cast<GLuint>(previous));
    return buffer;
}

}  // namespace

bool GpuNetwork::Fail(const std::string& message) {
    Release();
    error_ = message;
    return false;
}

ffgl::InternalProgram* GpuNetwork::Program(const std::string& resource, const std::string& lines) {
    std::unique_ptr<ffgl::InternalProgram>& slot = programs_[resource + "\n" + lines];
    if (!slot) {
        slot = std::make_unique<ffgl::InternalProgram>(resource, lines);
        if (slot->Compile()) {
            const GLuint handle = slot->Program().Handle();
            const GLuint block = glGetUniformBlockIndex(handle, "Weights");
            if (block != GL_INVALID_INDEX) glUniformBlockBinding(handle, block, kWeightsBinding);
        }
    }
    return slot->IsReady() ? slot.get() : nullptr;
}

bool GpuNetwork::MakeObjects(const NetworkGraph& graph, const PassPlan& plan) {
    targets_.resize(graph.tensors.size());
    constants_.assign(graph.tensors.size(), 0);
    for (const PlannedPass& planned : plan.passes) {
        const std::array<int, 4>& shape = graph.tensors[static_cast<size_t>(planned.output)].shape;
        const int width = TensorTextureWidth(shape), height = shape[1];
        if (!targets_[static_cast<size_t>(planned.output)].Create(width, height, GL_RGBA32F))
            return Fail("cannot create a " + std::to_string(width) + "x" + std::to_string(height) + " float target");
        Pass pass;
        pass.plan = planned;
        pass.program = Program(planned.resource, planned.lines);
        if (!pass.program) return Fail("cannot compile " + planned.resource + " (see the shader log)");
        passes_.push_back(std::move(pass));
    }
    for (const int t : plan.textureConstants) {
        const NetTensor& tensor = graph.tensors[static_cast<size_t>(t)];
        constants_[static_cast<size_t>(t)] = UploadTexture(TensorTextureWidth(tensor.shape), tensor.shape[1],
                                                           TensorToTexels(tensor.shape, tensor.values));
        if (constants_[static_cast<size_t>(t)] == 0)
            return Fail("cannot create the texture of constant " + tensor.name);
    }
    if (!plan.weights.empty()) {
        weights_ = UploadUniformBuffer(plan.weights);
        if (weights_ == 0) return Fail("cannot create the weights' uniform buffer");
        weightBytes_ = plan.weights.size() * sizeof(float);
    }
    return true;
}

bool GpuNetwork::Prepare(const NetworkGraph& graph) {
    ReleaseTensors();
    error_.clear();
    if (graph.input < 0 || graph.output < 0 || graph.operators.empty()) return Fail("the network has no operators");
    inputTensor_ = graph.input;
    outputTensor_ = graph.output;
    const std::array<int, 4>& inputShape = graph.tensors[static_cast<size_t>(graph.input)].shape;
    inputHeight_ = inputShape[1];
    inputWidth_ = inputShape[2];
    GLint maxSize = 0, maxBlock = 0, alignment = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &maxBlock);
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    PlanLimits limits;
    limits.maxTextureSize = maxSize;
    limits.blockVec4s = std::min(kMaxWeightVec4s, maxBlock / 16);
    limits.rangeAlignment = std::max(1, alignment);
    std::string error;
    const std::optional<PassPlan> plan = PlanPasses(graph, limits, error);
    if (!plan) return Fail(error);
    blockBytes_ = limits.blockVec4s * 16;
    if (!quad_.Initialise()) return Fail("cannot create the screen quad");
    return MakeObjects(graph, *plan);
}

void GpuNetwork::Release() {
    for (auto& entry : programs_) entry.second->Release();
    programs_.clear();
    ReleaseTensors();
}

void GpuNetwork::ReleaseTensors() {
    for (ffgl::OffscreenTarget& target : targets_) target.Release();
    targets_.clear();
    for (GLuint texture : constants_)
        if (texture != 0) glDeleteTextures(1, &texture);
    constants_.clear();
    if (weights_ != 0) glDeleteBuffers(1, &weights_);
    weights_ = 0;
    weightBytes_ = 0;
    quad_.Release();
    passes_.clear();
    inputWidth_ = inputHeight_ = 0;
}

GLuint GpuNetwork::Texture(int tensor, GLuint input) const {
    if (tensor == inputTensor_) return input;
    return TensorTexture(tensor);
}

GLuint GpuNetwork::TensorTexture(int tensor) const {
    if (tensor < 0 || static_cast<size_t>(tensor) >= targets_.size()) return 0;
    const size_t t = static_cast<size_t>(tensor);
    return targets_[t].Exists() ? targets_[t].Texture() : constants_[t];
}

GLuint GpuNetwork::Output() const { return TensorTexture(outputTensor_); }

void GpuNetwork::SetUniforms(const PlannedPass& pass, ffgl::ShaderProgram& program) {
    const GLuint handle = program.Handle();
    const auto ints = [&](const char* name, int x, int y, int z = 0) {
        const GLint location = program.Location(name);
        if (location >= 0) glProgramUniform3i(handle, location, x, y, z);
    };
    const auto ints2 = [&](const char* name, const std::array<int, 2>& v) {
        const GLint location = program.Location(name);
        if (location >= 0) glProgramUniform2i(handle, location, v[0], v[1]);
    };
    const std::array<int, 4>& in = pass.inShape;
    const std::array<int, 4>& out = pass.outShape;
    ints("uIn", in[2], in[1], TensorSlices(in[3]));
    ints("uOut", out[2], out[1], TensorSlices(out[3]));
    const int lastChannels = out[3] - (TensorSlices(out[3]) - 1) * 4;
    const GLint mask = program.Location("uLastMask");
    if (mask >= 0) glProgramUniform4i(handle, mask, 1, lastChannels > 1, lastChannels > 2, lastChannels > 3);
    ints2("uPad", pass.pad);
    ints2("uStride", pass.stride);
    ints2("uWindow", pass.window);
    program.SetVec2("uScale", pass.scale[0], pass.scale[1]);
    program.SetBool("uHalfPixel", pass.op.halfPixelCenters);
}

void GpuNetwork::Draw(Pass& pass, GLuint input) {
    ffgl::ShaderProgram& program = pass.program->Program();
    const PlannedPass& plan = pass.plan;
    SetUniforms(plan, program);
    const NetOperator& op = plan.op;
    const GLuint source = Texture(op.inputs[0], input);
    const ffgl::OffscreenTarget& target = targets_[static_cast<size_t>(plan.output)];
    if (plan.weightOffset >= 0) {
        glBindBufferRange(GL_UNIFORM_BUFFER, kWeightsBinding, weights_, static_cast<GLintptr>(plan.weightOffset) * 16,
                          blockBytes_);
        const GLuint addend = plan.addend >= 0 ? Texture(plan.addend, input) : 0;
        ffgl::DrawQuadInto(target, quad_, program, {{"uInput", 0, source}, {"uAddend", 1, addend}});
    } else if (op.kind == NetOpKind::Add || op.kind == NetOpKind::Mul) {
        ffgl::DrawQuadInto(target, quad_, program, {{"uA", 0, source}, {"uB", 1, Texture(op.inputs[1], input)}});
    } else {
        ffgl::DrawQuadInto(target, quad_, program, {{"uInput", 0, source}});
    }
}

void GpuNetwork::RunPasses(GLuint input, size_t first, size_t end) {
    if (passes_.empty()) return;
    ffgl::ScopedViewport viewport;
    ffgl::ScopedDrawState drawState;
    const ffgl::ScopedUniformBufferBinding weights(kWeightsBinding, weights_);
    for (size_t i = first; i < std::min(end, passes_.size()); ++i) Draw(passes_[i], input);
}

void GpuNetwork::Run(GLuint input) { RunPasses(input, 0, passes_.size()); }

}  // namespace net
