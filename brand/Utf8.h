// UTF-8 text to code points, as both text paths of the brand rows read it, and single UTF-16
// units to UTF-8, as font name tables are read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Lenient decoding: every byte position yields one code point and nothing is rejected. A lead
// byte takes as many following bytes as its high bits ask for and the text still holds (only
// their low 6 bits count); otherwise the byte stands for itself.
std::vector<uint32_t> Utf8Decode(std::string_view text);

// Appends one UTF-16 unit (a surrogate half on its own included) as 1, 2 or 3 bytes.
void AppendUtf16Unit(std::string& out, uint16_t unit);
