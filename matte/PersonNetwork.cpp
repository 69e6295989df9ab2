#include "matte/PersonNetwork.h"

#include "network/EmbeddedModels.h"
#include "network/GpuNetwork.h"
#include "network/TfliteModel.h"

#include <mutex>
#include <optional>

namespace matte {
namespace {

struct ReadModel {
    std::optional<NetworkGraph> graph;
    std::string error;
};

// Each model is read once per process, on first need, and kept: the graph is never changed.
const ReadModel& ModelGraph(ModelChoice model) {
    static std::mutex mutex;
    static std::optional<ReadModel> models[2];
    const std::lock_guard<std::mutex> lock(mutex);
    std::optional<ReadModel>& slot = models[model == ModelChoice::Landscape ? 1 : 0];
    if (!slot) {
        slot.emplace();
        const std::string_view bytes =
            EmbeddedModel(model == ModelChoice::Landscape ? SegmentationModel::Landscape : SegmentationModel::General);
        slot->graph = ReadTfliteModel(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), slot->error);
    }
    return *slot;
}

// What a frame does towards building the network: one program build started and one program
// drawn for the first time (the costly steps on a software renderer, where a first draw turns
// the program into machine code), so no frame holds the host for long.
constexpr int kBuildSteps = 1;

}  // namespace

PersonNetwork::PersonNetwork() : gpu_(std::make_unique<net::GpuNetwork>()) {}

PersonNetwork::~PersonNetwork() = default;

// The other model's passes are replaced, the compiled programs kept: both models have the same
// layers, so a switch compiles nothing and the host's frame is not held up by it.
bool PersonNetwork::Start(ModelChoice model, int inputWidth, int inputHeight) {
    model_ = model;
    const ReadModel& read = ModelGraph(model);
    if (!read.graph) {
        Release();
        error_ = "NX7 Alpha: the embedded model cannot be read: " + read.error;
        return false;
    }
    if (!gpu_->Start(*read.graph, inputWidth, inputHeight)) {
        error_ = "NX7 Alpha: the network cannot run here: " + gpu_->Error();
        return false;
    }
    error_.clear();
    return true;
}

bool PersonNetwork::Build(GLuint input) {
    if (gpu_->Build(kBuildSteps, input)) return true;
    if (!gpu_->Error().empty()) error_ = "NX7 Alpha: the network cannot run here: " + gpu_->Error();
    return false;
}

void PersonNetwork::Release() { gpu_->Release(); }

bool PersonNetwork::IsReady() const { return gpu_->IsPrepared(); }

int PersonNetwork::InputWidth() const { return gpu_->InputWidth(); }

int PersonNetwork::InputHeight() const { return gpu_->InputHeight(); }

void PersonNetwork::Run(GLuint input) { gpu_->Run(input); }

GLuint PersonNetwork::Output() const { return gpu_->Output(); }

}  // namespace matte
