// Bounds-checked big-endian reads from font data held in memory.
#pragma once

#include <cstddef>
#include <cstdint>

// A view of font bytes. Every read names an absolute position; `Has` tells whether a span lies
// wholly inside, with 64-bit arithmetic so that no position or length taken from the data can
// wrap around.
class FontBytes {
public:
    FontBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t size() const { return size_; }
    bool Has(uint64_t position, uint64_t length) const { return position <= size_ && length <= size_ - position; }

    // Unchecked reads: callers test `Has` first.
    uint8_t U8(uint64_t p) const { return data_[p]; }
    uint16_t U16(uint64_t p) const { return static_cast<uint16_t>(data_[p] << 8 | data_[p + 1]); }
    int16_t S16(uint64_t p) const { return static_cast<int16_t>(U16(p)); }
    uint32_t U32(uint64_t p) const { return static_cast<uint32_t>(U16(p)) << 16 | U16(p + 2); }

    // Checked reads: false when the value does not lie inside.
    bool ReadU8(uint64_t p, uint32_t& value) const { return Has(p, 1) && (value = U8(p), true); }
    bool ReadU16(uint64_t p, uint32_t& value) const { return Has(p, 2) && (value = U16(p), true); }
    bool ReadU32(uint64_t p, uint32_t& value) const { return Has(p, 4) && (value = U32(p), true); }

private:
    const uint8_t* data_;
    size_t size_;
};

// A four-character table or file tag as the big-endian number it is stored as.
constexpr uint32_t FontTag(const char (&tag)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(tag[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[2])) << 8 | static_cast<uint8_t>(tag[3]);
}
