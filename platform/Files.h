// The few file operations the plugin needs, on paths given as UTF-8 bytes. Windows converts a
// path to UTF-16 and takes bytes that are not valid UTF-8 in the system code page instead;
// POSIX systems use the bytes as they are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// When a regular file was last modified (whole seconds since the epoch) and its size in bytes.
struct FileStamp {
    int64_t modifiedSeconds = 0;
    uint64_t size = 0;
};

// The stamp of the regular file at the path; empty for a missing path, a folder or a device.
std::optional<FileStamp> RegularFileStamp(const std::string& path);

// The whole content of the regular file at the path when it holds 1 to maxBytes bytes; empty
// when it is missing, not a regular file (opening never blocks on a pipe), empty, larger, or
// cannot be read to its end.
std::optional<std::vector<uint8_t>> ReadRegularFile(const std::string& path, uint64_t maxBytes);

// True when something exists at the path (a file or a folder).
bool PathExists(const std::string& path);

// Appends the bytes to the file, creating it when missing. False when the file cannot be
// opened or not every byte reached it (a full disk shows when the file is closed).
bool AppendToFile(const std::string& path, const std::string& bytes);

#ifdef _WIN32
// UTF-8 to UTF-16, rejecting invalid sequences; bytes that are not valid UTF-8 are converted
// from the system's ANSI code page instead. Empty in, empty out.
std::wstring Utf8ToWide(const std::string& text);
// UTF-16 to UTF-8; empty when the text cannot be converted.
std::string WideToUtf8(const std::wstring& text);
#endif

}  // namespace platform
