/*
 * Measures the GPU time of each stage and prints averages. Begin closes the stage before it and
 * opens the next; End closes the last one, reads the queries used in this frame into the sums and
 * writes a line when enough frames are counted. The query names are looked up at a frame's first
 * Begin and kept until End, so the GL context must not change in between.
 */
#include "framework/PassTimer.h"

#include "platform/Platform.h"

namespace fx {
namespace {

// Decided as the library is loaded, and never read again.
const bool kPassTimesRequested = platform::GetEnv("FX_PASS_TIMES").has_value();

}  // namespace

PassTimer& PassTimer::Instance() {
    static PassTimer timer(kPassTimesRequested, stderr);
    return timer;
}

// A context that went away may leave its address to a new one: names that are no longer
// queries there are made again.
const std::array<GLuint, kPassStageCount>& PassTimer::QueriesOfCurrentContext() {
    void* context = platform::CurrentGLContext();
    for (ContextQueries& entry : queries_) {
        if (entry.context != context) continue;
        if (!glIsQuery(entry.names[0])) glGenQueries(kPassStageCount, entry.names.data());
        return entry.names;
    }
    queries_.push_back({context, {}});
    glGenQueries(kPassStageCount, queries_.back().names.data());
    return queries_.back().names;
}

void PassTimer::Begin(int stage) {
    // This points into queries_, which may move when a new context is added. End clears it, so no
    // pointer outlives its frame.
    if (!frameQueries_) frameQueries_ = &QueriesOfCurrentContext();
    // GL allows one active GL_TIME_ELAPSED query at a time, so stages cannot overlap or nest.
    if (openStage_ >= 0) glEndQuery(GL_TIME_ELAPSED);
    glBeginQuery(GL_TIME_ELAPSED, (*frameQueries_)[stage]);
    pending_[stage] = true;
    openStage_ = stage;
}

void PassTimer::End() {
    if (openStage_ >= 0) glEndQuery(GL_TIME_ELAPSED);
    openStage_ = -1;
    for (int stage = 0; stage < kPassStageCount; ++stage) {
        if (!pending_[stage]) continue;
        GLuint64 nanoseconds = 0;
        glGetQueryObjectui64v((*frameQueries_)[stage], GL_QUERY_RESULT, &nanoseconds);
        milliseconds_[stage] += static_cast<double>(nanoseconds) / 1000000.0;
        pending_[stage] = false;
    }
    frameQueries_ = nullptr;
    if (++frames_ % kFramesPerLine != 0) return;
    // The divisor is the full frame count, even for a stage that ran less often: 3 ms in 10 of the
    // 30 frames prints as 1.000.
    const auto average = [this](PassStage stage) { return milliseconds_[static_cast<int>(stage)] / kFramesPerLine; };
    std::fprintf(
        out_, "passes ms: stab %.3f fields %.3f hist %.3f pre %.3f state %.3f main %.3f blit %.3f debris %.3f\n",
        average(PassStage::Stab), average(PassStage::Fields), average(PassStage::Hist), average(PassStage::Pre),
        average(PassStage::State), average(PassStage::Main), average(PassStage::Blit), average(PassStage::Debris));
    std::fflush(out_);
    milliseconds_.fill(0.0);
}

}  // namespace fx
