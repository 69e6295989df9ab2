// The pass timer through the headless host: FX_PASS_TIMES is read when the plugin library is
// loaded, so each test loads the optional-pass test effect (every stage has work) afresh.
// llvmpipe's elapsed times are meaningless, so the line, the stages and their order are
// checked, not the numbers.
#include "LiveGlObjects.h"
#include "PassesEffect.h"
#include "ScopedEnvironment.h"
#include "tests/gpu/GlewHook.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Records the query names the code under test generates and the queries it begins, passing
// every call on to the driver. The plugin reaches these entry points through GLEW's shared
// function pointers, which the log swaps for its own for its lifetime.
class QueryCallLog {
public:
    QueryCallLog() { active_ = this; }
    ~QueryCallLog() { active_ = nullptr; }
    QueryCallLog(const QueryCallLog&) = delete;
    QueryCallLog& operator=(const QueryCallLog&) = delete;

    const std::vector<GLuint>& Generated() const { return generated_; }
    const std::vector<GLuint>& Begun() const { return begun_; }

private:
    static void GLAPIENTRY RecordGen(GLsizei count, GLuint* names) {
        active_->genQueries_.Original()(count, names);
        active_->generated_.insert(active_->generated_.end(), names, names + count);
    }
    static void GLAPIENTRY RecordBegin(GLenum target, GLuint name) {
        EXPECT_EQ(target, static_cast<GLenum>(GL_TIME_ELAPSED));
        active_->begun_.push_back(name);
        active_->beginQuery_.Original()(target, name);
    }

    static QueryCallLog* active_;
    GlewHook<PFNGLGENQUERIESPROC> genQueries_{__glewGenQueries, &RecordGen};
    GlewHook<PFNGLBEGINQUERYPROC> beginQuery_{__glewBeginQuery, &RecordBegin};
    std::vector<GLuint> generated_;
    std::vector<GLuint> begun_;
};

QueryCallLog* QueryCallLog::active_ = nullptr;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(PassTimer, PrintsOneLineOfTheEightStagesEveryThirtyFrames) {
    PassesContext();
    const int queriesBefore = LiveQueries();
    ScopedEnvironment on("FX_PASS_TIMES", "");
    host::LoadedPlugin plugin(NX7_PASSES_EFFECT_PATH);
    PassesEffect effect(plugin, 128, 8);                 // a small field grid keeps the frames quick
    effect.Instance().SetOption("Render_Scale", "50%");  // the blit has work too
    QueryCallLog log;
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 61; ++frame) effect.Frame(static_cast<uint8_t>(frame));
    const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStderr());

    ASSERT_EQ(lines.size(), 2u) << "after frames 30 and 60";
    const std::regex format(
        "passes ms: stab [0-9]+\\.[0-9]{3} fields [0-9]+\\.[0-9]{3} hist [0-9]+\\.[0-9]{3} pre [0-9]+\\.[0-9]{3} "
        "state [0-9]+\\.[0-9]{3} main [0-9]+\\.[0-9]{3} blit [0-9]+\\.[0-9]{3} debris [0-9]+\\.[0-9]{3}");
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, format)) << line;

    // One query per stage, made once; every frame begins them in the stages' order.
    ASSERT_EQ(log.Generated().size(), 8u);
    ASSERT_EQ(log.Begun().size(), 61u * 8u);
    for (size_t i = 0; i < log.Begun().size(); ++i)
        ASSERT_EQ(log.Begun()[i], log.Generated()[i % 8]) << "frame " << i / 8 << ", stage " << i % 8;
    EXPECT_EQ(LiveQueries(), queriesBefore + 8);
}

TEST(PassTimer, WithoutTheVariableNothingIsPrintedAndNoQueryIsMade) {
    PassesContext();
    const int queriesBefore = LiveQueries();
    unsetenv("FX_PASS_TIMES");
    host::LoadedPlugin plugin(NX7_PASSES_EFFECT_PATH);
    PassesEffect effect(plugin, 128, 8);  // a small field grid keeps the frames quick
    effect.Instance().SetOption("Render_Scale", "50%");
    QueryCallLog log;
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 31; ++frame) effect.Frame(static_cast<uint8_t>(frame));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(log.Generated().empty());
    EXPECT_TRUE(log.Begun().empty());
    EXPECT_EQ(LiveQueries(), queriesBefore);
}

}  // namespace
