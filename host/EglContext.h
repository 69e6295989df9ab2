// A headless OpenGL context: EGL on Mesa's surfaceless platform, OpenGL 4.1 core profile, no
// config and no surface (the host renders into its own framebuffer objects). Made current on
// the constructing thread for its whole life.
#pragma once

#include <string>

namespace host {

class EglContext {
public:
    EglContext();
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    // Makes this context current on the calling thread again.
    void MakeCurrent();
    // "4.5 (Core Profile) Mesa ..." and "llvmpipe ..." on a machine without a GPU.
    std::string Version() const;
    std::string Renderer() const;

private:
    void* display_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace host
