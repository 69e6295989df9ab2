// A headless OpenGL context: EGL on Mesa's surfaceless platform, OpenGL 4.1 core profile, no
// config and no surface (the host renders into its own framebuffer objects). Made current on
// the constructing thread for its whole life.
#pragma once

namespace host {

class EglContext {
public:
    EglContext();
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    // Makes this context current on the calling thread again.
    void MakeCurrent();

private:
    void* display_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace host
