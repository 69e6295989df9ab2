// The pass timer: with FX_PASS_TIMES in the environment when the library is loaded, the GPU
// time of each stage of a frame is measured with elapsed-time queries and the averages over
// 30 frames go to standard error as one "passes ms:" line. Off, each call is one flag test.
// Process-wide: with several instances their frames mix in the averages. Reading the results
// waits for the GPU, so it is for measurement runs only.
#pragma once

#include "ffgl/gl/Gl.h"

#include <array>
#include <cstdio>
#include <vector>

namespace fx {

// The stages of a frame in their order; each runs until the next one begins.
enum class PassStage { Stab, Fields, Hist, Pre, State, Main, Blit, Debris };
constexpr int kPassStageCount = 8;

class PassTimer {
public:
    static constexpr int kFramesPerLine = 30;

    // The process's timer, switched on when FX_PASS_TIMES was set as the library was loaded.
    static PassTimer& Instance();

    // A timer writing its lines to `out`.
    PassTimer(bool enabled, std::FILE* out) : enabled_(enabled), out_(out) {}

    bool Enabled() const { return enabled_; }
    // Ends the open stage and starts timing `stage`.
    void BeginStage(PassStage stage) {
        if (enabled_) Begin(static_cast<int>(stage));
    }
    // Ends the open stage, adds every stage timed this frame and writes a line every 30 frames.
    void EndFrame() {
        if (enabled_) End();
    }

private:
    // Query names live in one GL context; each context the timer meets gets its own.
    struct ContextQueries {
        void* context;
        std::array<GLuint, kPassStageCount> names;
    };

    void Begin(int stage);
    void End();
    const std::array<GLuint, kPassStageCount>& QueriesOfCurrentContext();

    bool enabled_;
    std::FILE* out_;
    std::vector<ContextQueries> queries_;
    const std::array<GLuint, kPassStageCount>* frameQueries_ = nullptr;
    std::array<bool, kPassStageCount> pending_{};
    std::array<double, kPassStageCount> milliseconds_{};
    int openStage_ = -1;
    long frames_ = 0;
};

}  // namespace fx
