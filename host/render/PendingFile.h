// An output file that appears under its name only when it is complete: the content is written
// to a hidden temporary name in the same folder (same file system, so the final rename is
// atomic) that keeps the extension, for writers that pick the format from it. Unless committed,
// the temporary file is removed again, so a failed render leaves nothing under the name asked for.
#pragma once

#include <string>

namespace render {

class PendingFile {
public:
    // Creates the (empty) temporary file at once, so an unwritable folder is reported before
    // any work is done. Throws std::runtime_error naming the path and the reason.
    explicit PendingFile(std::string path);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Where to write the content.
    const std::string& TemporaryPath() const { return temporaryPath_; }
    const std::string& Path() const { return path_; }
    // Moves the finished file to its name, replacing what was there.
    void Commit();

private:
    std::string path_;
    std::string temporaryPath_;
    bool committed_ = false;
};

}  // namespace render
