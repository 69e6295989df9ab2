// Which logo file an instance shows: the "Logo" parameter's text cleaned into a path, or the
// first logo file found in the documents folders; and the signature that tells a changed file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The text as a path: trailing line breaks, spaces and quotes removed, leading spaces and
// quotes removed, then a leading "file://" removed (nothing else of a URL is interpreted).
std::string CleanLogoPath(std::string_view text);

// The path as a log line shows it: control characters (line breaks, terminal escapes) as
// \xNN, so that a host's text can neither forge nor garble log lines, and at most
// kLoggedPathBytes bytes of it, then "...".
constexpr size_t kLoggedPathBytes = 300;
std::string LoggablePath(std::string_view path);

// modified seconds × 1000003 + size + 1, wrapping like signed 64-bit arithmetic; 0 is kept for
// "no file".
int64_t LogoFileSignature(int64_t modifiedSeconds, uint64_t size);

// The signature of the regular file at the path; 0 when there is none.
int64_t LogoFileSignature(const std::string& path);

// The names tried in every documents folder, in order.
const std::vector<std::string>& LogoFileNames();

struct LogoCandidate {
    std::string path;       // empty when no file was found
    int64_t signature = 0;  // 0: no file
};

// A requested path is taken as it is, with its signature (0 when it names no file); an empty
// request takes the first folder + name, folders outermost, whose file exists.
LogoCandidate ResolveLogo(const std::string& requested, const std::vector<std::string>& documentsFolders);
