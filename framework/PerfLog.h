// The performance log: with FX_PERF in the environment or a "perf_on" file in one of the
// documents folders, each instance appends a line with its frame rate, GPU time and CPU time
// per frame to "perf.log" every 5 seconds. On/off is looked at again every 3 seconds, so the
// file switches it without a restart. GPU time comes from timestamp pairs read only once the
// GPU has them: the log never waits for the GPU. Off, a frame costs a clock read.
#pragma once

#include "ffgl/gl/Gl.h"

#include <array>
#include <string>
#include <vector>

namespace fx {

// The process-wide decision whether the log is on and where it goes: FX_PERF, or the first
// candidate folder holding a "perf_on" file (which is then the log's folder). With FX_PERF
// and no such file the log goes to the first candidate folder, or the current folder when
// there is none.
class PerfSwitch {
public:
    static constexpr double kScanInterval = 3.0;
    // A next scan further ahead than this means the clock went back.
    static constexpr double kClockBackLimit = 10.0;

    static PerfSwitch& Instance();

    // Scans again when the scan interval has passed (or the clock went back).
    void Update(double now, bool perfVariableSet, const std::vector<std::string>& candidates);

    bool On() const { return on_; }
    const std::string& Folder() const { return folder_; }

private:
    bool on_ = false;
    std::string folder_;
    double nextScan_ = -1.0e300;
};

// The per-instance log.
class PerfLog {
public:
    static constexpr double kCheckInterval = 3.0;
    static constexpr double kLogInterval = 5.0;
    static constexpr int kPairs = 4;

    // Right after the host viewport is read: re-evaluates on/off when due, collects finished
    // timestamp pairs without waiting and stamps the frame's start.
    void FrameStart();
    // Last in the frame: stamps the end, counts the frame and writes the line when due.
    void FrameEnd(int viewportWidth, int viewportHeight, float renderScale);
    // Deletes the queries (GL context required); the log starts afresh at the next frame.
    void Release();

    bool Active() const { return active_; }

    // The line written for one interval, with its line feed.
    static std::string FormatLine(const std::string& localTime, const std::string& name, int width, int height,
                                  float renderScale, double fps, double gpuAverage, double gpuMax, double cpuAverage,
                                  double cpuMax);

private:
    void Evaluate(double now);
    void ResetStatistics(double now);
    void CollectFinishedPairs();
    void WriteLine(double now, int width, int height, float renderScale);

    bool active_ = false;
    bool queriesMade_ = false;
    std::array<GLuint, 2 * kPairs> queries_{};  // start, end of pair i at 2i, 2i + 1
    std::array<bool, kPairs> pending_{};
    int pair_ = 0;
    double nextCheck_ = 0.0;
    double nextLog_ = 0.0;
    double lastLog_ = 0.0;
    double frameStart_ = 0.0;
    double cpuSum_ = 0.0, cpuMax_ = 0.0;
    double gpuSum_ = 0.0, gpuMax_ = 0.0;
    int frames_ = 0;
    int gpuSamples_ = 0;
    std::string folder_;
    bool failureReported_ = false;  // since the last re-evaluation
};

}  // namespace fx
