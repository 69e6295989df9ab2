// The tokens a HUD text may hold, "{TIME}" and "{DATE}", and the texts they stand for: the
// local time as 12:05:09 and the local date as 31/12/2024.
#pragma once

#include <ctime>
#include <string>

struct BrandTimeTexts {
    std::string time;  // hours (0-23), minutes, seconds: "%02d:%02d:%02d"
    std::string date;  // day of month, month (1-12), full year: "%02d/%02d/%04d"

    // Each text is at most 15 characters.
    static BrandTimeTexts Of(const std::tm& local);
    // The texts of the local time at `moment`; every calendar field 0 (00:00:00 and
    // 00/01/1900) when the local time cannot be had.
    static BrandTimeTexts At(std::time_t moment);
};

// Replaces every "{TIME}" in `line` by the time text, then every "{DATE}" by the date text.
// Tokens are case-sensitive.
void SubstituteBrandTokens(std::string& line, const BrandTimeTexts& texts);

// The time texts of the current second, formatted again only when the second changes.
class BrandClock {
public:
    const BrandTimeTexts& Now();

private:
    std::time_t second_ = static_cast<std::time_t>(-1);
    BrandTimeTexts texts_ = BrandTimeTexts::Of(std::tm{});
};
