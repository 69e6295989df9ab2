/*
 * Collects CPU and GPU times per frame and appends a summary line to a log file at intervals.
 * FrameStart decides whether logging is on, gathers finished GPU results and stamps the start;
 * FrameEnd stamps the end, adds to the sums and calls WriteLine when one is due, which then clears
 * them. Each PerfLog has its own queries and sums, while the on/off state and the folder come from
 * the one PerfSwitch that all instances share.
 */
#include "framework/PerfLog.h"

#include "ffgl/PluginRegistry.h"
#include "platform/Clock.h"
#include "platform/DocumentsFolders.h"
#include "platform/Files.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace fx {
namespace {

// The name the plugin registered (at most 16 characters, not always terminated).
std::string RegisteredName() {
    const ffgl::PluginInfo* info = ffgl::RegisteredInfo();
    if (!info) return std::string();
    return std::string(info->name, strnlen(info->name, sizeof info->name));
}

}  // namespace

PerfSwitch& PerfSwitch::Instance() {
    static PerfSwitch perfSwitch;
    return perfSwitch;
}

void PerfSwitch::Update(double now, bool perfVariableSet, const std::vector<std::string>& candidates) {
    // The first instance to ask after the interval scans for all the others. With nextScan_ at
    // 103, a call at 101 returns early, but a call at 50 lies 53 seconds before it, beyond the
    // limit of 10, and scans again.
    if (now < nextScan_ && nextScan_ - now <= kClockBackLimit) return;
    nextScan_ = now + kScanInterval;
    on_ = perfVariableSet;
    folder_.clear();
    bool found = false;
    for (const std::string& candidate : candidates) {
        if (platform::PathExists(candidate + "perf_on")) {
            on_ = true;
            folder_ = candidate;
            found = true;
            break;
        }
    }
    // This is the case of the variable being set without a file. With no candidates the folder
    // stays empty, and the log's path becomes the relative "perf.log".
    if (on_ && !found && !candidates.empty()) folder_ = candidates.front();
}

void PerfLog::FrameStart() {
    const double now = platform::MonotonicSeconds();
    if (now >= nextCheck_) Evaluate(now);
    if (!active_) return;
    frameStart_ = now;
    if (!queriesMade_) {
        glGenQueries(static_cast<GLsizei>(queries_.size()), queries_.data());
        pending_.fill(false);
        queriesMade_ = true;
    }
    CollectFinishedPairs();
    // A pair still waiting for its result must not be stamped again. FrameEnd tests the same flag,
    // so such a frame gets neither stamp: it counts for the CPU figures but yields no GPU sample.
    if (!pending_[pair_]) glQueryCounter(queries_[2 * pair_], GL_TIMESTAMP);
}

void PerfLog::Evaluate(double now) {
    nextCheck_ = now + kCheckInterval;
    failureReported_ = false;
    PerfSwitch& perfSwitch = PerfSwitch::Instance();
    perfSwitch.Update(now, platform::GetEnv("FX_PERF").has_value(), platform::DocumentsFolders());
    folder_ = perfSwitch.Folder();
    if (!perfSwitch.On()) {
        active_ = false;
        return;
    }
    // Only the change from off to on resets the sums. A check that finds the log still on must
    // leave the running interval alone.
    if (!active_) {
        ResetStatistics(now);
        active_ = true;
    }
}

void PerfLog::ResetStatistics(double now) {
    nextLog_ = now + kLogInterval;
    lastLog_ = now;
    cpuSum_ = cpuMax_ = gpuSum_ = gpuMax_ = 0.0;
    frames_ = gpuSamples_ = 0;
}

// Results are read only once the GPU reports them available, so this never waits.
void PerfLog::CollectFinishedPairs() {
    for (int pair = 0; pair < kPairs; ++pair) {
        if (!pending_[pair]) continue;
        GLuint available = GL_FALSE;
        // The end stamp is issued after the start stamp, so once it is available the start can be
        // read without waiting too.
        glGetQueryObjectuiv(queries_[2 * pair + 1], GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available) continue;
        GLuint64 start = 0, end = 0;
        glGetQueryObjectui64v(queries_[2 * pair], GL_QUERY_RESULT, &start);
        glGetQueryObjectui64v(queries_[2 * pair + 1], GL_QUERY_RESULT, &end);
        pending_[pair] = false;
        // The pair is already free at this point, so an unusable result costs one sample and not a
        // place in the ring.
        if (end <= start) continue;
        const double milliseconds = static_cast<double>(end - start) / 1000000.0;
        gpuSum_ += milliseconds;
        gpuMax_ = std::max(gpuMax_, milliseconds);
        ++gpuSamples_;
    }
}

void PerfLog::FrameEnd(int viewportWidth, int viewportHeight, float renderScale) {
    if (!active_) return;
    const double now = platform::MonotonicSeconds();
    if (!pending_[pair_]) {
        glQueryCounter(queries_[2 * pair_ + 1], GL_TIMESTAMP);
        pending_[pair_] = true;
        // The pairs are used in the order 0, 1, 2, 3, 0, which gives the GPU several frames to
        // finish a result before its pair comes round again.
        pair_ = (pair_ + 1) % kPairs;
    }
    const double cpu = (now - frameStart_) * 1000.0;
    cpuSum_ += cpu;
    cpuMax_ = std::max(cpuMax_, cpu);
    ++frames_;
    if (now >= nextLog_) WriteLine(now, viewportWidth, viewportHeight, renderScale);
}

void PerfLog::WriteLine(double now, int width, int height, float renderScale) {
    const double fps = frames_ / std::max(now - lastLog_, 0.001);
    // -1 marks an interval without any GPU sample, so that it cannot be mistaken for a measured
    // time near 0.
    const double gpuAverage = gpuSamples_ > 0 ? gpuSum_ / gpuSamples_ : -1.0;
    const double cpuAverage = cpuSum_ / std::max(1, frames_);
    const std::string line = FormatLine(platform::LocalTimeText("%Y-%m-%d %H:%M:%S"), RegisteredName(), width, height,
                                        renderScale, fps, gpuAverage, gpuMax_, cpuAverage, cpuMax_);
    const std::string path = folder_ + "perf.log";
    if (!platform::AppendToFile(path, line) && !failureReported_) {
        std::fprintf(stderr, "perf.log: cannot write to %s\n", path.c_str());
        failureReported_ = true;
    }
    ResetStatistics(now);
}

std::string PerfLog::FormatLine(const std::string& localTime, const std::string& name, int width, int height,
                                float renderScale, double fps, double gpuAverage, double gpuMax, double cpuAverage,
                                double cpuMax) {
    char line[512];
    const int length = std::snprintf(
        line, sizeof line,
        "%s  %-16s  %5dx%-5d scale %3.0f%%  %5.1f fps  gpu %6.2f ms (max %6.2f)  cpu %5.2f ms (max %5.2f)\n",
        localTime.c_str(), name.c_str(), width, height, renderScale * 100.0, fps, gpuAverage, gpuMax, cpuAverage,
        cpuMax);
    if (length < 0) return std::string();
    // snprintf returns the length the whole text would have had. A longer line is cut to the 511
    // characters that fit, and then lacks its line feed.
    return std::string(line, std::min<size_t>(static_cast<size_t>(length), sizeof line - 1));
}

void PerfLog::Release() {
    if (queriesMade_) glDeleteQueries(static_cast<GLsizei>(queries_.size()), queries_.data());
    queries_.fill(0);
    queriesMade_ = false;
    pending_.fill(false);
    pair_ = 0;
    active_ = false;
    // A check time of 0 makes the next FrameStart evaluate at once, and since active_ is false the
    // statistics then start from zero.
    nextCheck_ = 0.0;
}

}  // namespace fx
