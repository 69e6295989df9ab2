// The Linux side of the Windows render check: prepares the demo-scene frames and the Linux
// library's outputs for them, and later compares what the Windows DLL made of the same frames
// (tests/windows/DllRender.cpp under wine) with those outputs, within the golden tolerance.
// Writes the last Windows frame and its Linux reference as PNG files beside the raw files.
//
//   nx7_windows_render_check prepare <dir> <plugin.so> <width> <height> <frames> <start> <fps>
//   nx7_windows_render_check compare <dir> <width> <height> <frames>
#include "host/EglContext.h"
#include "host/HostError.h"
#include "host/LoadedPlugin.h"
#include "host/PluginInstance.h"
#include "host/render/DemoScene.h"
#include "tests/gpu/GoldenImage.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// If the file cannot be opened the stream is already in a failed state and the write does nothing,
// so the single test at the end covers a missing directory too.
bool WriteRaw(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// Succeeds only if the file holds exactly `size` bytes: a short file fails the count, and a longer
// one still has a byte to peek at. A missing file counts as 0 bytes read.
bool ReadRaw(const std::string& path, size_t size, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(size, 0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
    return in.gcount() == std::streamsize(size) && in.peek() == std::ifstream::traits_type::eof();
}

int Prepare(const std::string& dir, const std::string& plugin, uint32_t width, uint32_t height, int frames,
            double start, double fps) {
    // The context comes first because the plugin needs it current. Locals are destroyed in reverse
    // order, so the instance goes before the library, and the library before the context.
    host::EglContext context;
    host::LoadedPlugin loaded(plugin);
    host::PluginInstance instance(loaded, width, height);
    render::DemoScene scene(width, height);
    std::vector<uint8_t> inputs, outputs;
    for (int frame = 0; frame < frames; ++frame) {
        // Must stay the same formula as in DllRender.cpp, which also has to be given the same
        // start and fps. Otherwise the two sides render different moments.
        const double seconds = start + frame / fps;
        const host::Picture input = scene.Frame(seconds);
        instance.SetTime(seconds);
        const host::Picture output = instance.Process(input);
        // Frames are appended without header or padding, which is the layout that DllRender and
        // FrameOf index into.
        inputs.insert(inputs.end(), input.rgba.begin(), input.rgba.end());
        outputs.insert(outputs.end(), output.rgba.begin(), output.rgba.end());
    }
    instance.Close();
    if (!WriteRaw(dir + "/input.rgba", inputs) || !WriteRaw(dir + "/reference.rgba", outputs)) {
        std::fprintf(stderr, "FAIL: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}

// Copies one frame out of the joined bytes. A 2 x 2 frame has 16 bytes, so index 3 covers bytes 48
// to 63. The index is not checked: the caller keeps it between 0 and the frame count less one.
golden::Image FrameOf(const std::vector<uint8_t>& frames, int width, int height, int index) {
    golden::Image image;
    image.width = width;
    image.height = height;
    const size_t bytes = size_t(width) * height * 4;
    image.rgba.assign(frames.begin() + ptrdiff_t(bytes * index), frames.begin() + ptrdiff_t(bytes * (index + 1)));
    return image;
}

// Judges each frame by itself and fails if at least one is beyond tolerance. The raw files carry
// no dimensions, so width, height and frames must be those given to `prepare`. The size test sees
// only their product: 4 x 2 and 2 x 4 look alike to it.
int Compare(const std::string& dir, int width, int height, int frames) {
    const size_t size = size_t(width) * height * 4 * frames;
    std::vector<uint8_t> windows, linux;
    if (!ReadRaw(dir + "/output.rgba", size, windows) || !ReadRaw(dir + "/reference.rgba", size, linux)) {
        std::fprintf(stderr, "FAIL: output.rgba or reference.rgba missing or of the wrong size in %s\n", dir.c_str());
        return 1;
    }
    int failures = 0;
    for (int frame = 0; frame < frames; ++frame) {
        const golden::Difference d = golden::Compare(FrameOf(windows, width, height, frame),
                                                     FrameOf(linux, width, height, frame), golden::kStepLimit);
        const bool within = golden::WithinTolerance(d);
        // Printed for passing frames too, and the loop goes on after a failure, so the log shows
        // whether one frame or the whole run drifts.
        std::printf("frame %d: mean %.3f, %.3f%% above %d steps, largest %d: %s\n", frame, d.mean,
                    100.0 * d.fractionAbove, golden::kStepLimit, d.largest, within ? "ok" : "DIFFERENT");
        failures += !within;
    }
    // Written whatever the verdict, so the pictures can be looked at in either case. Taking the
    // last frame requires `frames` to be at least 1.
    golden::WritePng(dir + "/windows-last-frame.png", FrameOf(windows, width, height, frames - 1));
    golden::WritePng(dir + "/linux-last-frame.png", FrameOf(linux, width, height, frames - 1));
    if (failures) std::fprintf(stderr, "FAIL: %d of %d frames differ beyond the golden tolerance\n", failures, frames);
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Without arguments the command is empty, matches neither case and ends at the usage text.
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        // Nine counts the program name, the command and its seven values.
        if (command == "prepare" && argc == 9)
            return Prepare(argv[2], argv[3], uint32_t(std::atoi(argv[4])), uint32_t(std::atoi(argv[5])),
                           std::atoi(argv[6]), std::atof(argv[7]), std::atof(argv[8]));
        if (command == "compare" && argc == 6)
            return Compare(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    } catch (const host::HostError& error) {
        // A HostError thrown while Prepare sets up or renders ends here and becomes exit code 1,
        // like a failed comparison.
        std::fprintf(stderr, "FAIL: %s\n", error.what());
        return 1;
    }
    // Reached for an unknown command or a wrong number of arguments. Code 2 tells this apart from
    // a check that failed.
    std::fprintf(stderr,
                 "usage: %s prepare <dir> <plugin.so> <w> <h> <frames> <start> <fps>\n"
                 "       %s compare <dir> <w> <h> <frames>\n",
                 argv[0], argv[0]);
    return 2;
}
