// Cleaning the "Logo" text into a path, the file signature, and finding the logo file: the
// named one, or the first of the logo names in the documents folders.
#include "brand/LogoPath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TempFolder.h"

namespace {

TEST(LogoPathTest, CleaningRemovesQuotesBreaksSpacesAndTheFileScheme) {
    const struct {
        const char* text;
        const char* path;
    } cases[] = {
        {"\"file://C:/logos/a.png\"\n", "C:/logos/a.png"},
        {"  '/tmp/my logo.png'  \r\n", "/tmp/my logo.png"},
        {"/a/../b/logo.png", "/a/../b/logo.png"},   // ".." is the user's to give
        {"file://file:///x.png", "file:///x.png"},  // one scheme only
        {"file%20name.png", "file%20name.png"},     // no percent-decoding
        {"\"'\" \n", ""},
        {"", ""},
        {"\xff\xfe.png ", "\xff\xfe.png"},  // bytes that are not UTF-8 pass through
    };
    for (const auto& c : cases) EXPECT_EQ(CleanLogoPath(c.text), c.path) << c.text;
}

TEST(LogoPathTest, SignatureCombinesTimeAndSizeAndNeverReadsAMissingFileAsZeroSized) {
    EXPECT_EQ(LogoFileSignature(1700000000, 1234), int64_t{1700000000} * 1000003 + 1234 + 1);
    EXPECT_EQ(LogoFileSignature(0, 0), 1);
    // Wraps like two's complement instead of overflowing.
    EXPECT_EQ(LogoFileSignature(INT64_MAX, 0), static_cast<int64_t>(uint64_t{INT64_MAX} * 1000003u + 1u));

    TempFolder folder;
    const std::string file = folder.Write("a.png", {1, 2, 3});
    struct stat status {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_EQ(LogoFileSignature(file), LogoFileSignature(status.st_mtime, 3));
    EXPECT_EQ(LogoFileSignature(folder.path() + "/missing.png"), 0);
    EXPECT_EQ(LogoFileSignature(folder.path()), 0);  // a folder is no logo file
    EXPECT_EQ(LogoFileSignature(std::string()), 0);
}

TEST(LogoPathTest, ANamedFileIsTakenAsItIsWithoutLookingInTheFolders) {
    TempFolder folder;
    const std::string documents = folder.path() + "/docs/NX7FX/";
    folder.Write("docs/NX7FX/logo.png", {1});
    const std::string named = folder.Write("mine.bmp", {1, 2});
    EXPECT_EQ(ResolveLogo(named, {documents}).path, named);
    EXPECT_NE(ResolveLogo(named, {documents}).signature, 0);
    const LogoCandidate missing = ResolveLogo(folder.path() + "/gone.png", {documents});
    EXPECT_EQ(missing.path, folder.path() + "/gone.png");
    EXPECT_EQ(missing.signature, 0);
}

TEST(LogoPathTest, AnEmptyRequestTakesTheFirstNameInTheFirstFolderThatHasOne) {
    TempFolder folder;
    const std::string first = folder.path() + "/one/NX7FX/";
    const std::string second = folder.path() + "/two/NX7FX/";
    EXPECT_EQ(ResolveLogo("", {first, second}).path, "");
    EXPECT_EQ(ResolveLogo("", {first, second}).signature, 0);

    std::filesystem::create_directories(first + "logo.png");  // a folder of that name is skipped
    folder.Write("two/NX7FX/Logo.jpg", {1});
    EXPECT_EQ(ResolveLogo("", {first, second}).path, second + "Logo.jpg");

    folder.Write("one/NX7FX/logo.jpg", {1});
    folder.Write("one/NX7FX/LOGO.png", {1, 2});
    const LogoCandidate found = ResolveLogo("", {first, second});
    EXPECT_EQ(found.path, first + "LOGO.png");  // PNG names come before JPEG names
    EXPECT_NE(found.signature, 0);
}

// A host's text reaches the log only as one line of printable text.
TEST(LogoPathTest, LoggedPathsShowControlCharactersAsCodesAndAreCut) {
    const struct {
        std::string path;
        std::string shown;
    } cases[] = {
        {"C:/Show/logo.png", "C:/Show/logo.png"},
        {"a\nNX7 logo: forged line", "a\\x0ANX7 logo: forged line"},
        {std::string("\x1B[2Jx\x7F\x01", 7), "\\x1B[2Jx\\x7F\\x01"},
        {"Caf\xC3\xA9/logo.png", "Caf\xC3\xA9/logo.png"},  // UTF-8 as it is
    };
    for (const auto& c : cases) EXPECT_EQ(LoggablePath(c.path), c.shown);
    const std::string longPath(kLoggedPathBytes + 50, 'p');
    EXPECT_EQ(LoggablePath(longPath), std::string(kLoggedPathBytes, 'p') + "...");
    EXPECT_EQ(LoggablePath(std::string(kLoggedPathBytes, 'p')), std::string(kLoggedPathBytes, 'p'));
}

}  // namespace
