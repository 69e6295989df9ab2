// The render tool's parts: command line, demo scene, and the frame run through a plugin.
#include "host/EglContext.h"
#include "host/Plugin.h"
#include "host/PluginInstance.h"
#include "host/render/CommandLine.h"
#include "host/render/DemoScene.h"
#include "host/render/FrameSink.h"
#include "host/render/Renderer.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using render::CommandLine;

TEST(RenderCommandLine, ReadsOptionsAndParameterSettings) {
    const render::RenderOptions options = CommandLine::Parse(
        {"--size", "320x180", "--time", "2.5", "--out", "a.png", "--plugin", "p.so", "--warmup", "4", "Title=A=B|C",
         "Logo_Place=Top Right", "Contrast=0.8"});
    EXPECT_EQ(options.width, 320u);
    EXPECT_EQ(options.height, 180u);
    EXPECT_DOUBLE_EQ(options.time, 2.5);
    EXPECT_EQ(options.outPath, "a.png");
    EXPECT_EQ(options.pluginPath, "p.so");
    EXPECT_EQ(options.warmupFrames, 4u);
    ASSERT_EQ(options.parameters.size(), 3u);
    EXPECT_EQ(options.parameters[0], (std::pair<std::string, std::string>{"Title", "A=B|C"}));
    EXPECT_EQ(options.parameters[1].second, "Top Right");
}

TEST(RenderCommandLine, RefusesWhatItCannotUse) {
    const std::vector<std::vector<std::string>> bad = {
        {"--size", "320"},   {"--size", "0x10"}, {"--size", "-3x10"}, {"--size", "99999x10"},
        {"--time", "soon"},  {"--time", "-1"},   {"--time", "nan"},   {"--out"},
        {"--frobnicate"},    {"NoEquals"},       {"=1"},              {"--out", ""},
        {"--warmup", "1.5"},
    };
    for (const auto& arguments : bad) EXPECT_THROW(CommandLine::Parse(arguments), std::invalid_argument) << arguments[0];
}

size_t CountDiffering(const host::Picture& a, const host::Picture& b) {
    size_t count = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) count += a.rgba[i] != b.rgba[i] || a.rgba[i + 2] != b.rgba[i + 2];
    return count;
}

TEST(DemoScene, SameTimeSamePictureAndPeopleMove) {
    render::DemoScene scene(160, 90);
    const host::Picture first = scene.Frame(2.0);
    EXPECT_EQ(CountDiffering(first, render::DemoScene(160, 90).Frame(2.0)), 0u);
    EXPECT_GT(CountDiffering(first, scene.Frame(2.5)), 100u) << "walking and waving change the picture";
    size_t skin = 0;
    for (size_t i = 0; i < first.rgba.size(); i += 4) {
        EXPECT_EQ(first.rgba[i + 3], 255);
        skin += first.rgba[i] > 150 && first.rgba[i] > first.rgba[i + 2];
    }
    EXPECT_GT(skin, 50u) << "two lit figures in a dim room";
}

class CollectingSink : public render::FrameSink {
public:
    void Write(const host::Picture& picture) override { pictures.push_back(picture); }
    void Finish() override { finished = true; }
    std::vector<host::Picture> pictures;
    bool finished = false;
};

class TimedScene : public render::FrameSource {
public:
    host::Picture Frame(double seconds) override {
        times.push_back(seconds);
        return render::DemoScene(48, 32).Frame(seconds);
    }
    std::vector<double> times;
};

TEST(RenderRun, WarmsUpAndWritesOnlyTheFrameAtTheRequestedTime) {
    host::EglContext context;
    host::Plugin plugin(NX7_TINY_EFFECT_PATH);
    host::PluginInstance instance(plugin, 48, 32);
    render::RenderOptions options;
    options.time = 0.1;
    options.warmupFrames = 30;  // more than fit before 0.1 s at 30 fps
    TimedScene scene;
    CollectingSink sink;
    render::Renderer(options).Run(instance, scene, sink);
    ASSERT_EQ(scene.times.size(), 4u);
    EXPECT_NEAR(scene.times.front(), 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(scene.times.back(), 0.1);
    ASSERT_EQ(sink.pictures.size(), 1u);
    EXPECT_EQ(sink.pictures[0].width, 48u);
    EXPECT_TRUE(sink.finished);
}

}  // namespace
