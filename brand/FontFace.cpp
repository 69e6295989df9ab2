// The face cache: one FontFace per embedded font or font file face, loaded on first use.
#include "brand/FontFace.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "brand/FontCheck.h"
#include "platform/Platform.h"

namespace {

// Loads font faces on demand and keeps them for later calls. FaceFor looks an entry up by key
// under the cache lock; on a miss it points the new face at embedded data or at bytes read from
// disk, then InitFontFace runs the structure checks before stb_truetype parses anything.
// GlyphIndex relies on the usable flag set there.
constexpr uint64_t kMaxFontFileSize = 67108864;  // 64 MiB

std::vector<uint8_t> ReadFontFile(const std::string& path) {
    const std::optional<uint64_t> size = platform::RegularFileSize(path);
    if (!size || *size < 1 || *size >= kMaxFontFileSize) return {};
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return {};
    std::vector<uint8_t> bytes(*size);
    // A file that shrank after its size was taken gives a short count and is refused, not used
    // with a zero-filled tail.
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return {};
    return bytes;
}

std::string FaceKey(const FontEntry& entry) {
    if (entry.data) return entry.name;
    // The index keeps faces of one collection apart: face 2 of a.ttc gets the key "a.ttc#2" and
    // its own copy of the file bytes.
    return entry.path + "#" + std::to_string(entry.faceIndex);
}

}  // namespace

void InitFontFace(FontFace& face, int faceIndex) {
    static std::atomic<uint64_t> lastId{0};
    face.id = ++lastId;
    // Cleared first so that each early return below leaves the face unusable.
    face.usable = false;
    if (!face.bytes || face.size == 0) return;
    const std::optional<uint32_t> offset = FaceOffsetForIndex(face.bytes, face.size, faceIndex);
    if (!offset) return;
    const std::optional<FaceLayout> layout = CheckFace(face.bytes, face.size, *offset);
    if (!layout || !InitCheckedFont(face.info, face.bytes, *offset, layout->cff.length)) return;
    face.numGlyphs = layout->numGlyphs;
    int lineGap = 0;
    stbtt_GetFontVMetrics(&face.info, &face.ascent, &face.descent, &lineGap);
    face.usable = true;
}

namespace {

// Every face made, by key, for the life of the process.
struct FaceCache {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<FontFace>> faces;
};

FaceCache& Faces() {
    static FaceCache cache;
    return cache;
}

}  // namespace

const FontFace& FaceFor(const FontEntry& entry) {
    FaceCache& cache = Faces();
    const std::lock_guard<std::mutex> lock(cache.mutex);
    // A miss creates a null slot here. The face itself lives on the heap, so later insertions
    // never move it.
    std::unique_ptr<FontFace>& slot = cache.faces[FaceKey(entry)];
    if (slot) return *slot;
    slot = std::make_unique<FontFace>();
    FontFace& face = *slot;
    if (entry.data) {
        face.bytes = entry.data;
        face.size = static_cast<size_t>(entry.size);
    } else if (!entry.path.empty()) {
        face.fileBytes = ReadFontFile(entry.path);
        face.bytes = face.fileBytes.data();
        face.size = face.fileBytes.size();
    }
    InitFontFace(face, entry.faceIndex);
    return face;
}

uint64_t FontFileCacheBytes() {
    FaceCache& cache = Faces();
    const std::lock_guard<std::mutex> lock(cache.mutex);
    uint64_t bytes = 0;
    for (const auto& [key, face] : cache.faces) bytes += face->fileBytes.size();
    return bytes;
}

const FontFace& FallbackFace() { return FaceFor(FallbackFontEntry()); }

int GlyphIndex(const FontFace& face, uint32_t codePoint) {
    if (!face.usable) return 0;
    // The structure checks bound the cmap reads, not the glyph numbers they yield, hence the range
    // test below.
    const int glyph = stbtt_FindGlyphIndex(&face.info, static_cast<int>(codePoint));
    // A mapping past the glyph count (a broken cmap) is the missing glyph.
    return glyph > 0 && glyph < face.numGlyphs ? glyph : 0;
}
