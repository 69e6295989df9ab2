// The HUD text blocks an effect declares and how their texts become brand lines: a block's
// text split into lines and fitted to the rows the block occupies.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// How an effect declares one HUD text block: the text parameter that holds it, its default
// text (rows separated by '|') and the number of rows it shows.
struct BrandTextBlockDefinition {
    std::string name;
    std::string defaultText;
    int rows;
};

// A declared text block as the brand layer keeps it.
struct BrandTextBlock {
    std::string paramName;
    int rows;  // at least 1
};

// Appends exactly `rows` lines of `text` to `lines` (none when rows < 1). '|' and line feed
// end a line; carriage return ends a line, a line feed right after it belonging to the same
// break; the text's last line is always there, even when empty. Lines beyond `rows` are
// dropped, missing ones are empty.
void AppendBlockLines(std::string_view text, int rows, std::vector<std::string>& lines);
