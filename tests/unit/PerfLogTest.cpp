// The performance log's line and the process-wide decision whether it is on and where it goes.
#include "framework/PerfLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The name is padded to 16 columns, the width is right-aligned in five and the height left-aligned
// in four, which keeps the x in one column. The scale is printed as a percentage, 0.75 as 75%, and
// a GPU time of -1 is printed as it is.
TEST(PerfLogLine, FieldsHaveTheirWidths) {
    EXPECT_EQ(
        fx::PerfLog::FormatLine("2024-05-06 07:08:09", "NX7 FLIR", 1920, 1080, 1.0f, 59.94, 3.456, 7.891, 1.234, 2.5),
        "2024-05-06 07:08:09  NX7 FLIR           1920x1080  scale 100%   59.9 fps  gpu   3.46 ms (max   7.89)  "
        "cpu  1.23 ms (max  2.50)\n");
    // No GPU sample in the interval, a reduced scale, a small viewport and a full-length name.
    EXPECT_EQ(
        fx::PerfLog::FormatLine("2024-12-31 23:59:59", "Sixteen chars ok", 64, 36, 0.75f, 1.2, -1.0, 0.0, 0.0, 0.0),
        "2024-12-31 23:59:59  Sixteen chars ok     64x36    scale  75%    1.2 fps  gpu  -1.00 ms (max   0.00)  "
        "cpu  0.00 ms (max  0.00)\n");
}

// Candidate folders in a fresh temporary folder, removed afterwards.
class PerfSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the Xs, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/nx7-perf-switch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        for (const char* name : {"first", "second", "third"}) {
            fs::create_directory(root_ / name);
            // The trailing slash matters because file names are appended to the folder by plain
            // joining, and Folder() is compared with these exact strings.
            candidates_.push_back((root_ / name).string() + "/");
        }
    }
    void TearDown() override { fs::remove_all(root_); }

    void SwitchFileIn(int candidate, bool present) {
        const fs::path file = candidates_[candidate] + "perf_on";
        // The temporary stream closes at the end of its statement, so the file is complete on disk
        // before the next Update looks for it.
        if (present)
            std::ofstream(file).put('\n');
        else
            fs::remove(file);
    }

    fs::path root_;
    std::vector<std::string> candidates_;
    // A separate switch for each test, because gtest builds the fixture anew and no scan time may
    // carry over.
    fx::PerfSwitch switch_;
};

TEST_F(PerfSwitchTest, FileInTheSecondFolderSwitchesOnAndPicksThatFolder) {
    SwitchFileIn(1, true);
    switch_.Update(100.0, false, candidates_);
    EXPECT_TRUE(switch_.On());
    EXPECT_EQ(switch_.Folder(), candidates_[1]);
    SwitchFileIn(0, true);  // an earlier folder wins at the next scan
    // Three seconds after the first scan the next one is due; an earlier call would keep the
    // second folder.
    switch_.Update(103.0, false, candidates_);
    EXPECT_EQ(switch_.Folder(), candidates_[0]);
}

TEST_F(PerfSwitchTest, VariableAloneUsesTheFirstFolderOrNone) {
    switch_.Update(100.0, true, candidates_);
    EXPECT_TRUE(switch_.On());
    EXPECT_EQ(switch_.Folder(), candidates_[0]);
    fx::PerfSwitch noFolders;
    // Without candidates the variable still switches the log on, and the folder stays empty
    // instead of being read from an empty list.
    noFolders.Update(100.0, true, {});
    EXPECT_TRUE(noFolders.On());
    EXPECT_EQ(noFolders.Folder(), "") << "the current folder";
    fx::PerfSwitch off;
    off.Update(100.0, false, candidates_);
    EXPECT_FALSE(off.On());
}

// The scan at 100 sets the next one to 103, so a file created in between goes unseen at 102.9.
// After the scan at 103, going back to 97 is a step of 6 s and waits, while going back to 50 is a
// step of 53 s and scans at once.
TEST_F(PerfSwitchTest, ScansAgainEveryThreeSecondsOrWhenTheClockWentBack) {
    switch_.Update(100.0, false, candidates_);
    EXPECT_FALSE(switch_.On());
    SwitchFileIn(2, true);
    switch_.Update(102.9, false, candidates_);
    EXPECT_FALSE(switch_.On()) << "not scanned yet";
    switch_.Update(103.0, false, candidates_);
    EXPECT_TRUE(switch_.On());
    EXPECT_EQ(switch_.Folder(), candidates_[2]);
    SwitchFileIn(2, false);
    switch_.Update(97.0, false, candidates_);
    EXPECT_TRUE(switch_.On()) << "a small step back waits for the next scan time";
    switch_.Update(50.0, false, candidates_);
    EXPECT_FALSE(switch_.On()) << "a step back of more than 10 s scans at once";
}

}  // namespace
