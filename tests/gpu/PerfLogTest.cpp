// The performance log on real frames of the thermal effect, driven in-process through the host
// protocol so the test can step the monotonic clock instead of waiting for it. The log goes to
// the test documents folder (TestDocumentsFolder.h), the first of the plugin's folders.
#include "LiveGlObjects.h"
#include "ScopedEnvironment.h"
#include "TestDocumentsFolder.h"
#include "ffgl/Dispatch.h"
#include "ffgl/gl/Gl.h"
#include "ffgl/gl/GlewLoader.h"
#include "host/EglContext.h"
#include "host/LoadedPlugin.h"
#include "host/PluginInstance.h"
#include "platform/Clock.h"
#include "tests/gpu/GlewHook.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

host::EglContext& Context() {
    static host::EglContext context;
    return context;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> FileLines(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return Lines(text.str());
}

// The monotonic clock as the test sets it. Each start lies far beyond the one before, as with
// a clock that never goes back, so the process-wide look at the folders is due again.
class DrivenClock {
public:
    DrivenClock() {
        Restart();
        platform::SetMonotonicSource(&Now);
    }
    ~DrivenClock() { platform::SetMonotonicSource(nullptr); }
    DrivenClock(const DrivenClock&) = delete;
    DrivenClock& operator=(const DrivenClock&) = delete;

    // Seconds since the clock (re)started.
    void Set(double seconds) { now_ = base_ + seconds; }
    void Restart() {
        base_ += 1000.0;
        now_ = base_;
    }

private:
    static double Now() { return now_; }
    static double base_;
    static double now_;
};

double DrivenClock::base_ = 0.0;
double DrivenClock::now_ = 0.0;

// Records how the code under test asks for query results, passing every call on to the driver.
// The effect reaches these entry points through GLEW's shared function pointers, which the log
// swaps for its own for its lifetime.
class QueryResultLog {
public:
    struct Call {
        GLuint query;
        GLenum what;  // GL_QUERY_RESULT_AVAILABLE or GL_QUERY_RESULT
        GLuint64 value;
    };

    QueryResultLog() { active_ = this; }
    ~QueryResultLog() { active_ = nullptr; }
    QueryResultLog(const QueryResultLog&) = delete;
    QueryResultLog& operator=(const QueryResultLog&) = delete;

    const std::vector<Call>& Calls() const { return calls_; }

private:
    static void GLAPIENTRY RecordUint(GLuint query, GLenum what, GLuint* value) {
        active_->uiv_.Original()(query, what, value);
        active_->calls_.push_back({query, what, *value});
    }
    static void GLAPIENTRY RecordUint64(GLuint query, GLenum what, GLuint64* value) {
        active_->ui64v_.Original()(query, what, value);
        active_->calls_.push_back({query, what, *value});
    }

    static QueryResultLog* active_;
    GlewHook<PFNGLGETQUERYOBJECTUIVPROC> uiv_{__glewGetQueryObjectuiv, &RecordUint};
    GlewHook<PFNGLGETQUERYOBJECTUI64VPROC> ui64v_{__glewGetQueryObjectui64v, &RecordUint64};
    std::vector<Call> calls_;
};

QueryResultLog* QueryResultLog::active_ = nullptr;

class PerfLogEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        Context().MakeCurrent();
        ffgl::InitGlewOnce();  // LiveQueries counts through this process's own entry points
        unsetenv("FX_PERF");
        fs::remove_all(TestPackFolder());
    }
    void TearDown() override { fs::remove_all(TestPackFolder()); }

    // One frame at `seconds` on the driven clock. Instances are 128 x 8: a small field grid
    // keeps the frames quick.
    void FrameAt(host::PluginInstance& instance, double seconds) {
        clock_.Set(seconds);
        instance.Process(picture_);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    fs::path LogFile() const { return fs::path(TestPackFolder()) / "perf.log"; }

    DrivenClock clock_;
    host::Picture picture_{128, 8};
    host::LoadedPlugin plugin_{&ffgl::Dispatch};
};

TEST_F(PerfLogEndToEnd, WithFxPerfALineGoesToTheFirstFolderAfterFiveSecondsWithoutWaitingForTheGpu) {
    ScopedEnvironment on("FX_PERF", "1");
    fs::create_directories(TestPackFolder());
    host::PluginInstance instance(plugin_, 128, 8);
    QueryResultLog log;
    for (int second = 0; second < 5; ++second) FrameAt(instance, second);
    EXPECT_FALSE(fs::exists(LogFile())) << "nothing before five seconds";
    FrameAt(instance, 5.0);

    const std::vector<std::string> lines = FileLines(LogFile());
    ASSERT_EQ(lines.size(), 1u);
    // Six frames in five seconds; the CPU time is 0 because the clock stands still in a frame.
    const std::regex format(
        "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}  NX7 FLIR {12}128x8     scale 100%    1\\.2 fps  "
        "gpu +-?[0-9]+\\.[0-9]{2} ms \\(max +[0-9]+\\.[0-9]{2}\\)  cpu  0\\.00 ms \\(max  0\\.00\\)");
    EXPECT_TRUE(std::regex_match(lines[0], format)) << lines[0];

    // Every result is read only after the driver said it was available: nothing waits.
    int availableResults = 0;
    GLboolean lastAvailable = GL_FALSE;
    for (const QueryResultLog::Call& call : log.Calls()) {
        if (call.what == GL_QUERY_RESULT_AVAILABLE) {
            lastAvailable = call.value ? GL_TRUE : GL_FALSE;
            continue;
        }
        EXPECT_EQ(call.what, static_cast<GLenum>(GL_QUERY_RESULT));
        EXPECT_TRUE(lastAvailable) << "query " << call.query << " read before it was available";
        ++availableResults;
    }
    EXPECT_GT(availableResults, 0) << "the host's read-back let the GPU finish, so results came in";

    // The next line follows five seconds later.
    for (int second = 6; second <= 10; ++second) FrameAt(instance, second);
    EXPECT_EQ(FileLines(LogFile()).size(), 2u);
}

TEST_F(PerfLogEndToEnd, OffWritesNoFileAndMakesNoQuery) {
    fs::create_directories(TestPackFolder());
    const int queriesBefore = LiveQueries();
    {
        host::PluginInstance instance(plugin_, 128, 8);
        for (int second = 0; second <= 12; ++second) FrameAt(instance, second);
        EXPECT_EQ(LiveQueries(), queriesBefore);
    }
    EXPECT_TRUE(fs::is_empty(TestPackFolder()));
}

TEST_F(PerfLogEndToEnd, APerfOnFileSwitchesTheLogOnAndOffWithinThreeSeconds) {
    fs::create_directories(TestPackFolder());
    host::PluginInstance instance(plugin_, 128, 8);
    FrameAt(instance, 0.0);
    std::ofstream(fs::path(TestPackFolder()) / "perf_on").put('\n');
    FrameAt(instance, 1.0);
    FrameAt(instance, 3.0);  // the next look at the folders: on from here
    FrameAt(instance, 7.9);
    EXPECT_FALSE(fs::exists(LogFile()));
    FrameAt(instance, 8.0);
    EXPECT_EQ(FileLines(LogFile()).size(), 1u);

    fs::remove(fs::path(TestPackFolder()) / "perf_on");
    FrameAt(instance, 11.0);  // off again
    FrameAt(instance, 13.0);
    FrameAt(instance, 20.0);
    EXPECT_EQ(FileLines(LogFile()).size(), 1u);
    instance.Close();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A missing folder and a full disk lose the line; the frames go on and each failed write says
// so once on standard error.
TEST_F(PerfLogEndToEnd, ALogThatCannotBeWrittenCostsOneLineOnStandardErrorPerWrite) {
    ScopedEnvironment on("FX_PERF", "1");
    struct Case {
        const char* what;
        bool folder;
        bool fullDisk;
    };
    for (const Case& c : {Case{"missing folder", false, false}, Case{"full disk", true, true}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(TestPackFolder());
        if (c.folder) fs::create_directories(TestPackFolder());
        if (c.fullDisk) fs::create_symlink("/dev/full", LogFile());
        clock_.Restart();
        host::PluginInstance instance(plugin_, 128, 8);
        testing::internal::CaptureStderr();
        for (int second = 0; second <= 11; ++second) FrameAt(instance, second);
        const std::vector<std::string> errors = Lines(testing::internal::GetCapturedStderr());
        ASSERT_EQ(errors.size(), 2u) << "writes at 5 and 10 s";
        for (const std::string& error : errors) EXPECT_NE(error.find("perf.log"), std::string::npos) << error;
        const host::Picture output = instance.Process(picture_);
        EXPECT_EQ(output.width, 128u) << "frames go on";
    }
}

}  // namespace
