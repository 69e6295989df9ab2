// The few file operations the plugin needs, on paths given as UTF-8 bytes. Windows converts a
// path to UTF-16 and takes bytes that are not valid UTF-8 in the system code page instead;
// POSIX systems use the bytes as they are.
#pragma once

#include <string>

namespace platform {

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
