// A helper program (ffmpeg, ffprobe) started with an argument vector, never through a shell, so
// no file name is ever read as shell syntax. One of its standard streams is a pipe to or from
// this process; its error output goes to an unnamed temporary file so that a failure can be
// reported in its own words, and a chatty child can never block on a full pipe.
#pragma once

#include <sys/types.h>
#include <cstddef>
#include <string>
#include <vector>

namespace render {

class ChildProcess {
public:
    enum class Pipe { ToInput, FromOutput };

    // Throws std::runtime_error when the program cannot be started; a program that is not on
    // PATH is reported as not installed.
    ChildProcess(const std::vector<std::string>& arguments, Pipe pipe);
    // A child still running is stopped (its pipe closed, then terminated) and reaped.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Writes everything; false when the child has closed its input (it stopped or failed).
    bool Write(const void* data, size_t size);
    // Reads until the buffer is full or the child's output ends; returns the bytes read.
    size_t Read(void* data, size_t size);
    // Closes the pipe, waits for the child and returns its exit status (128 + signal when
    // killed by one, -1 when it cannot be known). Later calls return the same status.
    int Wait();
    // What the child wrote to its error output (at most the first 64 KiB).
    std::string ErrorText() const;
    // Its last line that says something (ffmpeg ends with its conclusion), empty when none.
    std::string ErrorLine() const;
    const std::string& Program() const { return program_; }

private:
    void ClosePipe();

    std::string program_;
    pid_t pid_ = -1;
    int pipe_ = -1;
    int errors_ = -1;
    int exitStatus_ = -1;
};

}  // namespace render
