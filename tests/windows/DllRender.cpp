// A Windows host that renders: cross-built with mingw-w64 and run under wine, it opens a hidden
// window with an OpenGL 4.1 core WGL context, loads NX7FLIR.dll, makes an instance and runs it
// on frames read from a raw file, writing the outputs to another raw file. Frames are 8-bit
// premultiplied RGBA, rows top first, one after the other; frame i is shown at time
// start + i / fps, as the Linux reference (WindowsRenderCheck) shows it.
//
//   dll_render.exe <plugin.dll> <input.rgba> <width> <height> <frames> <start> <fps> <output.rgba>
#include "ffgl/Abi.h"

#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/wglext.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Windows' opengl32 exports OpenGL 1.1 only, so these later entry points are looked up at run
// time. They stay null until MakeContext has loaded them, so nothing may call them before it
// returns true.
PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D;
PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
PFNGLCLEARBUFFERFVPROC clearBufferfv;

// Returns the exit code as well, so main can report and leave in one statement. Failures give 1,
// wrong usage gives 2.
int Fail(const std::string& what) {
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    return 1;
}

// Takes the pointer type from the variable it fills. wglGetProcAddress needs a current context, so
// this works only after a wglMakeCurrent has succeeded. The step through void* keeps the compiler
// from warning about a cast between unlike function types.
template <typename Function>
bool Load(Function& function, const char* name) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(wglGetProcAddress(name)));
    return function != nullptr;
}

// A hidden window's device context with a core 4.1 context current on it.
bool MakeContext() {
    WNDCLASSA windowClass = {};
    // CS_OWNDC gives the window a private device context, so the one fetched below keeps its pixel
    // format and can stay in use until the process ends.
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "nx7_dll_render";
    if (!RegisterClassA(&windowClass)) return false;
    // Without WS_VISIBLE the window stays hidden. Its 64 x 64 size does not limit the frames,
    // which are drawn into a framebuffer object.
    HWND window = CreateWindowA("nx7_dll_render", "nx7", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
    if (!window) return false;
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.iLayerType = PFD_MAIN_PLANE;
    const int chosen = ChoosePixelFormat(dc, &format);
    if (!chosen || !SetPixelFormat(dc, chosen, &format)) return false;
    // wglCreateContextAttribsARB can itself be looked up only while some context is current, so a
    // legacy context is made first as a stepping stone.
    HGLRC legacy = wglCreateContext(dc);
    if (!legacy || !wglMakeCurrent(dc, legacy)) return false;
    PFNWGLCREATECONTEXTATTRIBSARBPROC createContextAttribs = nullptr;
    if (!Load(createContextAttribs, "wglCreateContextAttribsARB")) return false;
    // Pairs of attribute name and value, ended by a single 0.
    const int attributes[] = {
        WGL_CONTEXT_MAJOR_VERSION_ARB,    4, WGL_CONTEXT_MINOR_VERSION_ARB, 1, WGL_CONTEXT_PROFILE_MASK_ARB,
        WGL_CONTEXT_CORE_PROFILE_BIT_ARB, 0};
    HGLRC core = createContextAttribs(dc, nullptr, attributes);
    if (!core || !wglMakeCurrent(dc, core)) return false;
    // The core context is current by now, so the legacy one is no longer in use and can go.
    wglDeleteContext(legacy);
    std::printf("GL: %s, %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // Looked up with the core context current, because WGL may give different addresses for
    // different contexts. The first missing function ends the chain and fails the whole set-up.
    return Load(genFramebuffers, "glGenFramebuffers") && Load(bindFramebuffer, "glBindFramebuffer") &&
           Load(framebufferTexture2D, "glFramebufferTexture2D") &&
           Load(checkFramebufferStatus, "glCheckFramebufferStatus") && Load(clearBufferfv, "glClearBufferfv");
}

// Allocates RGBA8 storage without contents. The minifying filter has to be set: GL's default one
// expects mipmaps, and with level 0 alone the texture would be incomplete.
GLuint MakeTexture(int width, int height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// Rows top first to GL's bottom-up order and back.
std::vector<unsigned char> Flipped(const unsigned char* rows, int width, int height) {
    // Row y of the result is row height - 1 - y of the source: with height 3, rows 0, 1, 2 come
    // from 2, 1, 0. Flipping twice restores the order, so one function serves both upload and
    // read-back.
    const size_t rowBytes = size_t(width) * 4;
    std::vector<unsigned char> flipped(rowBytes * height);
    for (int y = 0; y < height; ++y)
        std::copy(rows + (height - 1 - y) * rowBytes, rows + (height - y) * rowBytes, &flipped[y * rowBytes]);
    return flipped;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 9) {
        std::fprintf(stderr, "usage: %s <plugin.dll> <input.rgba> <w> <h> <frames> <start> <fps> <output.rgba>\n",
                     argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[3]), height = std::atoi(argv[4]), frames = std::atoi(argv[5]);
    const double start = std::atof(argv[6]), fps = std::atof(argv[7]);
    // atoi and atof give 0 for text that is no number, so such arguments are refused here too. The
    // start time is not tested, as 0 is a valid start.
    if (width <= 0 || height <= 0 || frames <= 0 || fps <= 0.0) return Fail("bad size, frame count or rate");
    // The cast comes first so that the product is formed in size_t. A 1920 x 1080 frame takes
    // 8294400 bytes, and 300 of them would already overflow a 32-bit int.
    const size_t frameBytes = size_t(width) * height * 4;

    std::vector<unsigned char> input(frameBytes * frames);
    FILE* in = std::fopen(argv[2], "rb");
    if (!in) return Fail(std::string("cannot open ") + argv[2]);
    const size_t got = std::fread(input.data(), 1, input.size(), in);
    std::fclose(in);
    if (got != input.size()) return Fail("input file is shorter than the frames");

    // The context is made before the DLL is loaded, so it is current on this thread for each
    // plugMain call below.
    if (!MakeContext()) return Fail("no OpenGL 4.1 core context");
    HMODULE module = LoadLibraryA(argv[1]);
    if (!module) return Fail("LoadLibrary failed with error " + std::to_string(GetLastError()));
    // The whole plugin is driven through this one function: the first argument selects the action,
    // the second carries its value or a pointer, and the third names the instance, null for calls
    // that concern the library.
    auto plugMain = reinterpret_cast<ffgl::PlugMainFunc>(reinterpret_cast<void*>(GetProcAddress(module, "plugMain")));
    if (!plugMain) return Fail("no plugMain");
    if (plugMain(ffgl::kInitialiseV2, ffgl::MixedFromU32(0), nullptr).u32 != ffgl::kSuccess)
        return Fail("initialise answered FAIL");

    const GLuint inputTexture = MakeTexture(width, height);
    const GLuint outputTexture = MakeTexture(width, height);
    GLuint framebuffer = 0;
    genFramebuffers(1, &framebuffer);
    bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // What is drawn into this framebuffer lands in outputTexture, from where glReadPixels fetches
    // it.
    framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, outputTexture, 0);
    if (checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return Fail("output framebuffer");
    glViewport(0, 0, width, height);
    // Rows are packed without padding, as Flipped and the raw files lay them out.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    ffgl::Viewport viewport{0, 0, uint32_t(width), uint32_t(height)};
    void* instance = plugMain(ffgl::kInstantiateGL, ffgl::MixedFromPtr(&viewport), nullptr).ptr;
    // The answer is a union that holds either the instance pointer or the failure code, so both
    // null and the value of kFail have to be ruled out before it is used as an instance.
    if (!instance || reinterpret_cast<uintptr_t>(instance) == ffgl::kFail) return Fail("instantiate answered FAIL");

    // Outputs are gathered in memory and the file is opened after the loop, so a run that fails on
    // a frame leaves the output file untouched.
    std::vector<unsigned char> output(frameBytes * frames);
    for (int frame = 0; frame < frames; ++frame) {
        // With start 2 and fps 30, frame 15 is shown at 2.5 s. WindowsRenderCheck uses the same
        // formula, and the two must agree or the outputs cannot be compared.
        double seconds = start + frame / fps;
        if (plugMain(ffgl::kSetTime, ffgl::MixedFromPtr(&seconds), instance).u32 != ffgl::kSuccess)
            return Fail("set time answered FAIL");
        const std::vector<unsigned char> upright = Flipped(&input[frameBytes * frame], width, height);
        glBindTexture(GL_TEXTURE_2D, inputTexture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, upright.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        // Bound anew for each frame, so the clear does not depend on what the previous plugin call
        // left bound.
        bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        const GLfloat transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // The output texture is reused, so without the clear the previous frame would show through
        // wherever the plugin blends or does not draw.
        clearBufferfv(GL_COLOR, 0, transparent);
        // Picture size and texture size are the same, so the picture fills the whole texture.
        ffgl::TextureRecord record{uint32_t(width), uint32_t(height), uint32_t(width), uint32_t(height), inputTexture};
        ffgl::TextureRecord* records[1] = {&record};
        ffgl::ProcessOpenGLStruct process{1, records, framebuffer};
        if (plugMain(ffgl::kProcessOpenGL, ffgl::MixedFromPtr(&process), instance).u32 != ffgl::kSuccess)
            return Fail("process answered FAIL on frame " + std::to_string(frame));
        std::vector<unsigned char> bottomUp(frameBytes);
        // Reads the framebuffer bound at this moment, so the plugin must return with the host's
        // framebuffer bound. The call waits until the drawing has finished.
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        const std::vector<unsigned char> rows = Flipped(bottomUp.data(), width, height);
        std::copy(rows.begin(), rows.end(), &output[frameBytes * frame]);
        // GL keeps an error until it is asked for, so on frame 0 this also reports one left by the
        // set-up above.
        if (const GLenum error = glGetError()) return Fail("GL error " + std::to_string(error));
    }
    // The instance goes before the library is de-initialised, and both while the context is still
    // current, so GL objects can still be freed.
    if (plugMain(ffgl::kDeinstantiateGL, ffgl::MixedFromU32(0), instance).u32 != ffgl::kSuccess)
        return Fail("de-instantiate answered FAIL");
    plugMain(ffgl::kDeinitialise, ffgl::MixedFromU32(0), nullptr);

    FILE* out = std::fopen(argv[8], "wb");
    if (!out || std::fwrite(output.data(), 1, output.size(), out) != output.size()) return Fail("cannot write output");
    std::fclose(out);
    std::printf("rendered %d frames of %dx%d\n", frames, width, height);
    return 0;
}
