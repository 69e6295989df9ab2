// stb_truetype for the brand kit: its declarations, plus the checks that need its internals
// (the CFF outline format, which it reads through buffers sized far past the table).
#pragma once

#include <cstddef>
#include <cstdint>

#include <stb/stb_truetype.h>

// Whether the CFF table (`length` bytes at `table`) has every structure stb_truetype reads
// (header, name, top dict, string and global subroutine indexes, private dicts and their
// subroutines, font dict array and selector, a charstring for each of `numGlyphs` glyphs)
// inside it and with offsets its int arithmetic can take.
bool CffTableIsSound(const uint8_t* table, uint32_t length, int numGlyphs);

// Initialises `info` for the face at `faceOffset` of the data. Only for a face that passed
// CheckFace; CFF buffers are then bounded by the CFF table's `cffLength`.
bool InitCheckedFont(stbtt_fontinfo& info, const uint8_t* data, uint32_t faceOffset, uint32_t cffLength);

// For a CFF face: whether drawing `glyph` runs its charstring (with every subroutine it calls)
// in a bounded number of steps. Subroutine calls nest ten deep, so a few bytes of charstring can
// otherwise ask for an astronomical amount of work.
bool CharstringIsBounded(const stbtt_fontinfo& info, int glyph);
