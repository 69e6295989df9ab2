// Reading catalogue names from font files.
#include "brand/FontNames.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "brand/FontBytes.h"
#include "brand/Utf8.h"
#include "platform/Platform.h"

namespace {

// Builds display names for the faces in a font file while reading only the parts it needs.
// ReadFontFileFaces lists the face offsets, ReadNameTable fetches the name table at each one
// through the shared FontFile, and FaceNameFromNameTable picks the best family and style strings
// from it. A face that yields no name is skipped, and the others are still tried.
constexpr uint64_t kMaxFontFileSize = 67108864;  // 64 MiB
constexpr uint32_t kMaxNameTableSize = 1048576;  // 1 MiB
constexpr uint32_t kMaxCollectionFaces = 8;
constexpr uint32_t kMinTables = 1, kMaxTables = 80;

enum NameId { kFamily = 1, kSubfamily = 2, kTypographicFamily = 16, kTypographicSubfamily = 17 };

// Owns the open handle and closes it on destruction. Check open() before calling Read, which
// passes the handle straight to fseek.
class FontFile {
public:
    explicit FontFile(const std::string& path) : file_(std::fopen(path.c_str(), "rb"), &std::fclose) {}
    bool open() const { return file_ != nullptr; }
    // Reads `size` bytes at `offset`; false when they are not all there.
    bool Read(uint64_t offset, size_t size, std::vector<uint8_t>& out) {
        out.resize(size);
        // Bounding the offset first keeps the cast to long in range even where long has 32 bits.
        // Seeking past the end may succeed; the short read below catches that.
        if (offset > kMaxFontFileSize || std::fseek(file_.get(), static_cast<long>(offset), SEEK_SET) != 0)
            return false;
        return std::fread(out.data(), 1, size, file_.get()) == size;
    }

private:
    std::unique_ptr<FILE, int (*)(FILE*)> file_;
};

// The name table of the face whose offset table is at `faceOffset`: its last "name" record.
bool ReadNameTable(FontFile& file, uint32_t faceOffset, std::vector<uint8_t>& table) {
    std::vector<uint8_t> header;
    if (!file.Read(faceOffset, 12, header)) return false;
    const uint32_t tableCount = FontBytes(header.data(), header.size()).U16(4);
    if (tableCount < kMinTables || tableCount > kMaxTables) return false;
    std::vector<uint8_t> records;
    if (!file.Read(uint64_t{faceOffset} + 12, 16 * tableCount, records)) return false;
    const FontBytes r(records.data(), records.size());
    uint32_t offset = 0, length = 0;
    bool found = false;
    for (uint32_t i = 0; i < tableCount; ++i) {
        if (r.U32(16 * i) != FontTag("name")) continue;
        offset = r.U32(16 * i + 8);
        length = r.U32(16 * i + 12);
        found = true;
    }
    // Read sizes its buffer before reading, so the length must be capped here, ahead of the call.
    if (!found || length == 0 || length > kMaxNameTableSize) return false;
    return file.Read(offset, length, table);
}

}  // namespace

std::string FaceNameFromNameTable(const uint8_t* data, size_t size) {
    const FontBytes table(data, size);
    // The header takes 6 bytes and one record 12, so fewer than 18 bytes cannot hold a name.
    if (size <= 17) return {};
    const uint32_t count = table.U16(2), storage = table.U16(4);
    // Indexed directly by name id; 17 is the highest id the filter below lets through.
    std::string kept[18];
    int keptScore[18] = {};
    for (uint32_t i = 0; i < count && table.Has(6 + 12ull * i, 12); ++i) {
        const uint64_t record = 6 + 12ull * i;
        const uint32_t platform = table.U16(record), encoding = table.U16(record + 2);
        const uint32_t language = table.U16(record + 4), id = table.U16(record + 6);
        const uint32_t length = table.U16(record + 8), offset = table.U16(record + 10);
        if (id != kFamily && id != kSubfamily && id != kTypographicFamily && id != kTypographicSubfamily) continue;
        const uint64_t start = uint64_t{storage} + offset;
        if (!table.Has(start, length)) continue;
        std::string text;
        int score = 0;
        if ((platform == 0 || platform == 3) && length >= 2) {
            // An odd trailing byte is dropped: a length of 5 decodes two units.
            for (uint32_t k = 0; k + 1 < length; k += 2) AppendUtf16Unit(text, table.U16(start + k));
            score = platform == 3 && language == 0x0409 ? 3 : 2;
        } else if (platform == 1 && encoding == 0 && length > 0) {
            for (uint32_t k = 0; k < length; ++k) {
                const uint8_t byte = table.U8(start + k);
                // Bytes from 0x80 up are not valid UTF-8 on their own, so each becomes a question
                // mark.
                text.push_back(byte >= 0x80 ? '?' : static_cast<char>(byte));
            }
            score = 1;
        } else {
            continue;
        }
        // The strict comparison keeps the first of equal records. A Windows US English string (3)
        // replaces a French one (2), but not the reverse.
        if (!text.empty() && score > keptScore[id]) {
            kept[id] = std::move(text);
            keptScore[id] = score;
        }
    }
    // Family and style fall back separately, so a typographic family can be joined with a plain
    // subfamily.
    const std::string& family = kept[kTypographicFamily].empty() ? kept[kFamily] : kept[kTypographicFamily];
    const std::string& style = kept[kTypographicSubfamily].empty() ? kept[kSubfamily] : kept[kTypographicSubfamily];
    if (family.empty() || family[0] == '.') return {};
    if (style.empty() || style == "Regular" || style == "Book") return family;
    return family + " " + style;
}

std::vector<FontFileFace> ReadFontFileFaces(const std::string& path) {
    std::vector<FontFileFace> faces;
    const std::optional<uint64_t> size = platform::RegularFileSize(path);
    if (!size || *size > kMaxFontFileSize) return faces;
    FontFile file(path);
    std::vector<uint8_t> header;
    if (!file.open() || !file.Read(0, 12, header)) return faces;
    const FontBytes h(header.data(), header.size());
    std::vector<uint32_t> offsets = {0};
    if (h.U32(0) == FontTag("ttcf")) {
        // Capping before the multiplication limits the offset read to 32 bytes and rules out
        // overflow, whatever count the header claims.
        const uint32_t count = std::min(h.U32(8), kMaxCollectionFaces);
        std::vector<uint8_t> table;
        if (!file.Read(12, 4 * count, table)) return faces;
        offsets.clear();
        for (uint32_t k = 0; k < count; ++k) offsets.push_back(FontBytes(table.data(), table.size()).U32(4 * k));
    }
    for (size_t k = 0; k < offsets.size(); ++k) {
        std::vector<uint8_t> nameTable;
        if (!ReadNameTable(file, offsets[k], nameTable)) continue;
        std::string name = FaceNameFromNameTable(nameTable.data(), nameTable.size());
        // Stores the position in the collection, not in the result: if face 1 of three has no
        // name, the entries carry 0 and 2.
        if (!name.empty()) faces.push_back({std::move(name), static_cast<int>(k)});
    }
    return faces;
}
