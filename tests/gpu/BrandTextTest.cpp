// The HUD texts of the thermal effect on real frames, driven through the host protocol
// in-process so the brand layer can be inspected beside the pictures: each text parameter and
// the Font choice change the picture, a typed title reads back through text recognition at
// 1280 x 720, "{TIME}" shows the local time, only changed rows are uploaded, and bad texts
// draw without harm. Every host call checks the GL state, the active texture unit included.
#include "BrandFlir.h"
#include "brand/LineRaster.h"
#include "host/render/ChildProcess.h"
#include "host/render/PngSink.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using BrandText = BrandFlirTest;

// Pixels where any colour channel differs by more than the tolerance, by default a faint noise
// step.
size_t ChangedPixels(const host::Picture& a, const host::Picture& b, int tolerance = 40) {
    size_t changed = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        bool differs = false;
        for (size_t c = 0; c < 3; ++c)
            differs = differs || std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > tolerance;
        changed += differs;
    }
    return changed;
}

TEST_F(BrandText, EachTextAndTheFontVisiblyChangeThePicture) {
    Flir flir(plugin_, 480, 270);
    flir.instance.SetFloat("Text_Size", 2.0f);
    flir.Frame();
    const host::Picture reference = flir.Frame();
    ASSERT_EQ(ChangedPixels(reference, flir.Frame()), 0u) << "frames at one time must repeat exactly";

    const host::ParameterTable& table = flir.instance.Parameters();
    for (const char* name : {"Title", "Left_Info", "Right_Info", "Lock_Text", "Bottom_Info"}) {
        flir.instance.SetText(name, "WXYZ 987|MW");
        EXPECT_GT(ChangedPixels(reference, flir.Frame()), 40u) << name;
        flir.instance.SetText(name, table.Get(name).defaultText);
    }
    flir.instance.SetOption("Font", "Anton (NX7)");
    EXPECT_GT(ChangedPixels(reference, flir.Frame()), 200u) << "Font";
    flir.instance.Close();
}

TEST_F(BrandText, OnlyTheRowsOfAChangedTextAreUploaded) {
    Flir flir(plugin_, 96, 54);
    flir.Frame();
    EXPECT_EQ(flir.Uploads(), 16u) << "the first frame draws every row";
    flir.Frame();
    EXPECT_EQ(flir.Uploads(), 16u) << "an unchanged frame uploads nothing";
    flir.instance.SetText("Lock_Text", "AUTO LOCK|OFF");
    flir.Frame();
    EXPECT_EQ(flir.Uploads(), 17u) << "one changed row of Lock_Text";
    flir.instance.SetText("Title", "X");
    flir.Frame();
    EXPECT_EQ(flir.Uploads(), 19u) << "both Title rows changed";
    flir.instance.SetOption("Font", "Built-in Pixel");
    flir.Frame();
    EXPECT_EQ(flir.Uploads(), 35u) << "another font redraws every row";
    flir.Frame();
    EXPECT_EQ(flir.Uploads(), 35u);

    // The width each row reports is what the shader is told.
    const BrandUniforms& uniforms = flir.Brand().Uniforms();
    EXPECT_EQ(uniforms.lines, 16);
    const RowRaster x = RasteriseRow(FontCatalogue().at(0), kBrandTextureWidth, kBrandRowHeight, "X");
    EXPECT_FLOAT_EQ(uniforms.row[3], float(x.width) / kBrandRowHeight);
    EXPECT_FLOAT_EQ(uniforms.row[4 + 3], 0.0f) << "Title's second row is empty";
    EXPECT_FLOAT_EQ(uniforms.row[4 + 0], 1.0f / kBrandTextureWidth);
    flir.instance.Close();
}

// Malformed UTF-8, a megabyte of title, tokens inside longer words, empty texts and texts of
// bars only: frames are drawn, the GL state is kept, and every row still has its place.
TEST_F(BrandText, BadTextsDrawWithoutHarm) {
    Flir flir(plugin_, 96, 54);
    const std::vector<std::pair<const char*, std::string>> texts = {
        {"Title", std::string(1 << 20, 'M') + "|" + std::string(1 << 20, '{')},
        {"Left_Info", "\xC3|\xE2\x82|\xF0\x9F\x98|\xFF\xFE\x80|\xC0\xAF"},
        {"Right_Info", "AT{TIME}NOW{DATE}{TIME|{TIM}E}"},
        {"Lock_Text", ""},
        {"Bottom_Info", "||||||||"},
    };
    for (const auto& [name, text] : texts) flir.instance.SetText(name, text);
    flir.Frame();
    flir.Frame();
    const BrandUniforms& uniforms = flir.Brand().Uniforms();
    EXPECT_EQ(uniforms.lines, 16);
    for (int line = 10; line < 16; ++line) EXPECT_EQ(uniforms.row[line * 4 + 3], 0.0f) << "empty row " << line;
    EXPECT_GT(uniforms.row[3], 0.0f) << "the megabyte line is drawn, shrunk to the row";
    EXPECT_LE(uniforms.row[3], float(kBrandTextureWidth) / kBrandRowHeight);
    flir.instance.Close();
}

// ---- Text recognition ----

// A folder of its own under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nx7-brand-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// The HUD's text as black on white, cut to the box (x, y, width, height; y from the top),
// enlarged three times (bilinear) and thresholded, the form text recognition reads HUD-sized
// text in. Over the black input's flat palette colour (luma about 42) the white text (about
// 237) is cut low, at 85, so thin strokes that cover a pixel only in part stay whole.
host::Picture TextCrop(const host::Picture& frame, uint32_t x0, uint32_t y0, uint32_t width, uint32_t height) {
    constexpr int kScale = 3;
    constexpr float kInk = 85.0f;
    const auto luma = [&](int x, int y) {
        const uint8_t* p =
            frame.At(x0 + uint32_t(std::clamp(x, 0, int(width) - 1)), y0 + uint32_t(std::clamp(y, 0, int(height) - 1)));
        return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
    };
    host::Picture crop(width * kScale, height * kScale);
    for (uint32_t y = 0; y < crop.height; ++y)
        for (uint32_t x = 0; x < crop.width; ++x) {
            const float sx = (x + 0.5f) / kScale - 0.5f, sy = (y + 0.5f) / kScale - 0.5f;
            const int ix = int(std::floor(sx)), iy = int(std::floor(sy));
            const float fx = sx - ix, fy = sy - iy;
            const float value = (luma(ix, iy) * (1 - fx) + luma(ix + 1, iy) * fx) * (1 - fy) +
                                (luma(ix, iy + 1) * (1 - fx) + luma(ix + 1, iy + 1) * fx) * fy;
            uint8_t* q = crop.At(x, y);
            q[0] = q[1] = q[2] = value > kInk ? 0 : 255;
            q[3] = 255;
        }
    return crop;
}

// What tesseract reads in a picture of one line of text.
std::string RecogniseLine(const host::Picture& picture) {
    if (const char* keep = std::getenv("NX7_KEEP_CROP")) render::PngSink(keep).Write(picture);
    TemporaryFolder folder;
    const std::string path = folder / "line.png";
    render::PngSink(path).Write(picture);
    render::ChildProcess child({"tesseract", path, "stdout", "--psm", "7"}, render::ChildProcess::Pipe::FromOutput);
    std::string text;
    char buffer[1024];
    for (size_t got; (got = child.Read(buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    EXPECT_EQ(child.Wait(), 0) << child.ErrorText();
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

// The lines of text in a black-on-white crop, each cut out on its own with a white margin.
// When the text sits in a box, only what lies inside its frame is read: the frame's sides are
// the columns inked over a longer run than any glyph stroke (half the crop's height), its top
// and bottom the rows inked across the span between the sides. Text recognition reads a
// framed block unreliably (a frame around some texts makes it read nothing at all) but reads a
// lone line well.
std::vector<host::Picture> TextLines(const host::Picture& crop) {
    const uint32_t width = crop.width, height = crop.height;
    const auto ink = [&](uint32_t x, uint32_t y) { return crop.At(x, y)[0] == 0; };
    uint32_t x0 = 0, x1 = width, y0 = 0, y1 = height;  // the part read, [x0, x1) x [y0, y1)
    std::vector<uint32_t> sides;
    for (uint32_t x = 0; x < width; ++x) {
        uint32_t longest = 0;
        for (uint32_t y = 0, run = 0; y < height; ++y) longest = std::max(longest, run = ink(x, y) ? run + 1 : 0);
        if (longest > height / 2) sides.push_back(x);
    }
    if (sides.size() >= 2 && sides.back() - sides.front() > 2) {
        std::vector<uint32_t> rules;
        for (uint32_t y = 0; y < height; ++y) {
            uint32_t inked = 0;
            for (uint32_t x = sides.front(); x <= sides.back(); ++x) inked += ink(x, y);
            if (inked * 10 >= (sides.back() - sides.front() + 1) * 9) rules.push_back(y);
        }
        // Inside the innermost frame lines (the last side column of the left group, the first of
        // the right, and likewise for the rules), clear of their partly inked edge pixels.
        constexpr uint32_t kInset = 4;
        const auto inner = [&](const std::vector<uint32_t>& lines, uint32_t& low, uint32_t& high) {
            size_t i = 0;
            while (i + 1 < lines.size() && lines[i + 1] == lines[i] + 1) ++i;
            size_t j = lines.size() - 1;
            while (j > 0 && lines[j - 1] + 1 == lines[j]) --j;
            if (lines[j] <= lines[i] + 2 * kInset + 1) return;
            low = lines[i] + 1 + kInset;
            high = lines[j] - kInset;
        };
        inner(sides, x0, x1);
        inner(rules, y0, y1);
    }
    const auto text = [&](uint32_t x, uint32_t y) { return x >= x0 && x < x1 && y >= y0 && y < y1 && ink(x, y); };

    // Runs of rows with text, a line each; a run of a few rows is what is left of a frame's
    // anti-aliased corner, not a line.
    constexpr uint32_t kMargin = 24, kShortestLine = 6;
    std::vector<host::Picture> lines;
    for (uint32_t y = 0; y < height;) {
        uint32_t left = width, right = 0, bottom = y;
        for (; bottom < height; ++bottom) {
            bool any = false;
            for (uint32_t x = 0; x < width; ++x)
                if (text(x, bottom)) {
                    any = true;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            if (!any) break;
        }
        if (bottom - y >= kShortestLine) {
            host::Picture line(right - left + 1 + 2 * kMargin, bottom - y + 2 * kMargin);
            for (uint32_t ly = 0; ly < line.height; ++ly)
                for (uint32_t lx = 0; lx < line.width; ++lx) {
                    const bool inked = lx >= kMargin && ly >= kMargin && lx < line.width - kMargin &&
                                       ly < line.height - kMargin && text(left + lx - kMargin, y + ly - kMargin);
                    uint8_t* q = line.At(lx, ly);
                    q[0] = q[1] = q[2] = inked ? 0 : 255;
                    q[3] = 255;
                }
            lines.push_back(std::move(line));
        }
        y = bottom + 1;
    }
    return lines;
}

// The title box at 1280 x 720: with Text_Size 1 the two rows sit from about 36 to 66 pixels
// below the top, centred; the crop grows with the text size and stays above the dotted rule.
// Its lines as text recognition reads them, one line each.
std::vector<std::string> ReadTitle(const host::Picture& frame, uint32_t textSize = 1) {
    std::vector<std::string> read;
    for (const host::Picture& line : TextLines(TextCrop(frame, 440, 24, 400, 46 * textSize - 12 * (textSize - 1))))
        read.push_back(RecogniseLine(line));
    return read;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST_F(BrandText, ATypedTitleReadsBackInEveryFont) {
    Flir flir(plugin_, 1280, 720);
    flir.instance.SetText("Title", "HELLO|WORLD 42");
    for (const char* font : {"Share Tech Mono (NX7)", "Built-in Pixel", "VT323 (NX7)", "Archivo Black (NX7)"}) {
        flir.instance.SetOption("Font", font);
        const std::vector<std::string> lines = ReadTitle(flir.Frame());
        EXPECT_EQ(lines, (std::vector<std::string>{"HELLO", "WORLD 42"})) << font << " read as: " << Joined(lines);
    }
    flir.instance.Close();
}

// The wall clock as the test sets it: the brand layer shows whatever moment it is given.
class DrivenWallClock {
public:
    DrivenWallClock() { platform::SetWallClockSource(&Now); }
    ~DrivenWallClock() { platform::SetWallClockSource(nullptr); }
    DrivenWallClock(const DrivenWallClock&) = delete;
    DrivenWallClock& operator=(const DrivenWallClock&) = delete;

    // The moment of a local time of day on a fixed date, far from any change of summer time, so
    // nothing of the run's own day or hour enters.
    void SetLocalTimeOfDay(int hour, int minute, int second) {
        std::tm local{};
        local.tm_year = 2026 - 1900;
        local.tm_mon = 5;  // 15 June
        local.tm_mday = 15;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        local.tm_isdst = -1;
        now_ = std::mktime(&local);
    }

private:
    static std::time_t Now() { return now_; }
    static std::time_t now_;
};

std::time_t DrivenWallClock::now_ = 0;

// The local time zone for an object's life; the C library reads TZ again when told to, here at
// the start and again once the variable is back as it was.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const std::string& zone) : zone_("TZ", zone) { tzset(); }

private:
    struct ReadAgain {
        ~ReadAgain() { tzset(); }
    };
    ReadAgain readAgain_;  // destroyed after zone_ has put TZ back
    ScopedEnvironment zone_;
};

// Whatever the time of day, the title shows it in the local time zone, here half an hour off
// any whole hour from UTC: each frame equals, pixel for pixel, the frame of the same title
// with the expected time typed in. Digits of every kind in every place, the hour of a failure
// seen on the system clock (12:52:27) among them. One frame is also read back by text
// recognition, to see the title shows a time at all.
TEST_F(BrandText, TheTimeTokenShowsTheLocalTime) {
    const ScopedTimeZone india("IST-5:30");
    DrivenWallClock clock;
    Flir flir(plugin_, 1280, 720);
    // Digits read back reliably in a face with open, unslashed figures at twice the size.
    flir.instance.SetOption("Font", "Archivo Black (NX7)");
    flir.instance.SetFloat("Text_Size", 2.0f);
    const std::vector<std::array<int, 3>> times = {
        {12, 52, 27}, {0, 0, 0},   {23, 59, 59}, {1, 11, 11}, {10, 47, 38},
        {19, 26, 54}, {7, 30, 15}, {14, 8, 46},  {20, 39, 2}, {16, 5, 33},
    };
    for (const auto& [hour, minute, second] : times) {
        clock.SetLocalTimeOfDay(hour, minute, second);
        char expected[16];
        std::snprintf(expected, sizeof expected, "%02d:%02d:%02d", hour, minute, second);
        flir.instance.SetText("Title", "{TIME}|LOCAL");
        const host::Picture shown = flir.Frame();
        flir.instance.SetText("Title", std::string(expected) + "|LOCAL");
        const host::Picture typed = flir.Frame();
        ASSERT_EQ(shown.rgba.size(), typed.rgba.size());
        EXPECT_EQ(ChangedPixels(shown, typed, 0), 0u) << "the frame of " << expected;
        if (hour == 12) {
            const std::vector<std::string> lines = ReadTitle(shown, 2);
            EXPECT_EQ(lines, (std::vector<std::string>{expected, "LOCAL"})) << "read as: " << Joined(lines);
        }
    }
    flir.instance.Close();
}

}  // namespace
