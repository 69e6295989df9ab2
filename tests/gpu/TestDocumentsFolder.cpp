/*
 * A global test environment registered during static initialisation fills one shared path, which
 * both accessors read; it is empty until SetUp has run.
 */
#include "TestDocumentsFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

std::string gFolder;

class DocumentsFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this must be a writable array.
        char pattern[] = "/tmp/nx7-documents-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        gFolder = pattern;
        setenv("XDG_DOCUMENTS_DIR", gFolder.c_str(), 1);
    }
    void TearDown() override {
        // With an error code, a failed removal doesn't throw.
        std::error_code ignored;
        std::filesystem::remove_all(gFolder, ignored);
    }
};

// GoogleTest takes ownership and deletes the environment.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new DocumentsFolderEnvironment);

}  // namespace

const std::string& TestDocumentsFolder() { return gFolder; }

std::string TestPackFolder() { return gFolder + "/NX7FX/"; }
