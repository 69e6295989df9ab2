/*
 * Cleans logo text, picks the file to show and condenses its modification time and size into one
 * number. ResolveLogo uses its request unchanged, so quoted text or a file URL has to go through
 * CleanLogoPath first. No state is kept apart from the constant name list.
 */
#include "brand/LogoPath.h"

#include "platform/Files.h"

#include <optional>

namespace {

bool IsTrailingJunk(char c) { return c == '\n' || c == '\r' || c == ' ' || c == '"' || c == '\''; }
bool IsLeadingJunk(char c) { return c == ' ' || c == '"' || c == '\''; }

}  // namespace

std::string LoggablePath(std::string_view path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : path.substr(0, kLoggedPathBytes)) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as control
        // characters. Unsigned, they pass unchanged, while a line feed becomes \x0A.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xF];
        } else {
            shown += c;
        }
    }
    if (path.size() > kLoggedPathBytes) shown += "...";
    return shown;
}

std::string CleanLogoPath(std::string_view text) {
    while (!text.empty() && IsTrailingJunk(text.back())) text.remove_suffix(1);
    while (!text.empty() && IsLeadingJunk(text.front())) text.remove_prefix(1);
    constexpr std::string_view kFileScheme = "file://";
    if (text.substr(0, kFileScheme.size()) == kFileScheme) text.remove_prefix(kFileScheme.size());
    return std::string(text);
}

// The final 1 gives an empty file stamped 0 the signature 1 rather than 0. Two seconds and 10
// bytes give 2000006 + 10 + 1 = 2000017.
int64_t LogoFileSignature(int64_t modifiedSeconds, uint64_t size) {
    // Unsigned arithmetic wraps where the signed form would overflow; the bits are the same.
    const uint64_t value = static_cast<uint64_t>(modifiedSeconds) * 1000003u + size + 1u;
    return static_cast<int64_t>(value);
}

int64_t LogoFileSignature(const std::string& path) {
    if (path.empty()) return 0;
    const std::optional<platform::FileStamp> stamp = platform::RegularFileStamp(path);
    return stamp ? LogoFileSignature(stamp->modifiedSeconds, stamp->size) : 0;
}

const std::vector<std::string>& LogoFileNames() {
    static const std::vector<std::string> names = {"logo.png", "Logo.png",  "LOGO.png",
                                                   "logo.jpg", "logo.jpeg", "Logo.jpg"};
    return names;
}

LogoCandidate ResolveLogo(const std::string& requested, const std::vector<std::string>& documentsFolders) {
    // A named file that is absent does not fall back to the documents folders.
    if (!requested.empty()) return {requested, LogoFileSignature(requested)};
    for (const std::string& folder : documentsFolders) {
        for (const std::string& name : LogoFileNames()) {
            // Plain concatenation: each folder must already end with its separator.
            const std::string candidate = folder + name;
            if (const std::optional<platform::FileStamp> stamp = platform::RegularFileStamp(candidate)) {
                // Reuses the stamp that proved the file exists, saving a second query.
                return {candidate, LogoFileSignature(stamp->modifiedSeconds, stamp->size)};
            }
        }
    }
    return {};
}
