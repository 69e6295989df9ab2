// Appending to a file and asking whether a path exists, including paths that are not UTF-8
// and writes that cannot succeed.
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/nx7-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string root_;
};

TEST_F(FilesTest, AppendsToANewOrExistingFileAtAPathOfAnyBytes) {
    const std::string folder = root_ + "/caf\xe9-\xff/";  // Latin-1 bytes, not UTF-8
    fs::create_directory(folder);
    const std::string file = folder + "perf.log";
    EXPECT_FALSE(platform::PathExists(file));
    EXPECT_TRUE(platform::AppendToFile(file, "one\n"));
    EXPECT_TRUE(platform::AppendToFile(file, "two\n"));
    EXPECT_TRUE(platform::PathExists(file));
    EXPECT_TRUE(platform::PathExists(folder));
    EXPECT_EQ(Read(file), "one\ntwo\n");
}

TEST_F(FilesTest, AWriteThatCannotSucceedAnswersFalse) {
    EXPECT_FALSE(platform::AppendToFile(root_ + "/missing/perf.log", "line\n"));
    EXPECT_FALSE(platform::PathExists(root_ + "/missing/perf.log"));
    const std::string full = root_ + "/full.log";
    fs::create_symlink("/dev/full", full);
    EXPECT_FALSE(platform::AppendToFile(full, "line\n")) << "a full disk shows when the file is closed";
}

}  // namespace
