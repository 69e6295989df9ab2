// Holds back what this process (a loaded plugin, in practice) writes to its standard output and
// error while it lives, so that a plugin's shader log can become part of the tool's one-line
// error instead of spilling over the terminal. Each stream goes to its own unnamed temporary
// file; Release() puts the streams back and hands over what was written.
#pragma once

#include <string>

namespace render {

class OutputCapture {
public:
    struct Text {
        std::string output;
        std::string error;
    };

    // Throws std::runtime_error when the streams cannot be redirected.
    OutputCapture();
    // Restores the streams and writes the held-back text to them, unless released before.
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // Restores the streams and returns what was written to each meanwhile.
    Text Release();

private:
    struct Redirect {
        int stream = -1;
        int saved = -1;
        int file = -1;
    };
    static Redirect Start(int stream);
    static std::string Stop(Redirect& redirect);

    Redirect output_;
    Redirect error_;
};

}  // namespace render
