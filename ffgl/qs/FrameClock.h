// The time uniforms of an instance ("time", "deltaTime", "frame"), advanced once per frame.
// Normally the clock is wall time since the instance was built. With FX_DEMO_CLOCK in the
// environment it follows the host's transport instead, so scrubbing or looping the host
// timeline reproduces the same frame times.
#pragma once

#include <cstdint>

namespace ffgl {

// Whether FX_DEMO_CLOCK is set (any value, also empty); read once per process, on first use.
bool DemoClockEnabled();

class FrameClock {
public:
    FrameClock();

    // Advances by one frame with the process-wide clock choice and the current wall time.
    void Advance(double hostTime);
    // The same step with every input given: hostTime is used by the demo clock, nowNs (system
    // clock, nanoseconds) by the wall clock.
    void Advance(double hostTime, bool demoClock, int64_t nowNs);

    float Time() const { return time_; }
    float DeltaTime() const { return deltaTime_; }
    int32_t Frame() const { return frame_; }
    int64_t StartNs() const { return startNs_; }

    static int64_t NowNs();

    // The demo clock wraps every 4096 s and limits forward jumps to a quarter second.
    static constexpr double kDemoPeriod = 4096.0;
    static constexpr float kMaxDemoStep = 0.25f;

private:
    void StepDemo(double hostTime);
    void StepWall(int64_t nowNs);

    float time_ = 0.0f;
    float deltaTime_ = 0.0f;
    float previousTime_ = 0.0f;
    int32_t frame_ = 0;
    int64_t startNs_;
};

}  // namespace ffgl
