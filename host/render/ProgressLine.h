// The progress of a long render on one line of a terminal, rewritten in place: frames done of
// the total, frames per second, time left. Shown only when the stream is a terminal, so logs
// and pipes stay clean; at most a few updates a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace render {

class ProgressLine {
public:
    // Shown on the stream when it is a terminal and the run has more than one frame; a total
    // of 0 is a run of unknown length (a video read to its end).
    ProgressLine(std::FILE* stream, uint32_t totalFrames);
    // Called after each rendered frame, counting from 1.
    void Update(uint32_t framesDone);
    // Clears the line (when one was shown).
    void Finish();

    // The line's text, e.g. "frame 45/90  12.3 fps  4 s left", or "frame 45  12.3 fps".
    static std::string Format(uint32_t framesDone, uint32_t totalFrames, double elapsedSeconds);

private:
    using Clock = std::chrono::steady_clock;

    std::FILE* stream_;
    uint32_t totalFrames_;
    bool shown_;
    Clock::time_point started_ = Clock::now();
    Clock::time_point lastShown_;
    size_t lastLength_ = 0;
};

}  // namespace render
