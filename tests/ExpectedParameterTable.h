// The NX7 FLIR and NX7 Alpha parameter tables as a host must see them, in host order: names,
// kinds, defaults, ranges, groups, option labels and default texts. Shared by the in-process protocol tests and
// the tests that load the built library the way a host does.
#pragma once

#include "ffgl/Abi.h"

#include <string>
#include <vector>

namespace expected {

// The font catalogue's built-in entries, first in the Font option's list.
inline const std::vector<std::string>& BuiltInFonts() {
    static const std::vector<std::string> fonts = {"Built-in Pixel",
                                                   "Anton (NX7)",
                                                   "Oswald (NX7)",
                                                   "Bebas Neue (NX7)",
                                                   "Be Vietnam Pro Black (NX7)",
                                                   "Archivo Black (NX7)",
                                                   "Share Tech Mono (NX7)",
                                                   "VT323 (NX7)",
                                                   "Press Start 2P (NX7)"};
    return fonts;
}

struct Parameter {
    const char* name;
    uint32_t type;
    float defaultValue;  // ranges; the default element's position for options
    float min;
    float max;
    const char* group;
    std::vector<std::string> elements;  // options only
    const char* defaultText;            // text and file parameters; null for numbers
    // The elements are the first ones only: the Font list goes on with the machine's fonts.
    bool moreElements = false;
};

inline Parameter Range(const char* name, float def, float min, float max, const char* group = "") {
    return {name, ffgl::kTypeStandard, def, min, max, group, {}, nullptr};
}
inline Parameter Option(const char* name, std::vector<std::string> elements, float def, const char* group = "") {
    return {name, ffgl::kTypeOption, def, 0.0f, 1.0f, group, std::move(elements), nullptr};
}
inline Parameter Text(const char* name, const char* text) {
    return {name, ffgl::kTypeText, 0.0f, 0.0f, 1.0f, "Text", {}, text};
}

inline Parameter FontOption() {
    Parameter font = Option("Font", BuiltInFonts(), 6, "Text");
    font.moreElements = true;
    return font;
}

inline const std::vector<Parameter>& ParameterTable() {
    static const std::vector<Parameter> table = {
        Option("Blob_Source", {"Motion", "Bright", "Person"}, 2),
        Range("Threshold", 0.5f, 0.02f, 0.98f),
        Range("Max_Blobs", 8, 1, 16),
        Range("Blob_Smooth", 0.6f, 0, 1),
        Range("Contrast", 0.5f, 0, 1),
        Range("HUD", 1, 0, 1),
        Range("Edge", 0.5f, 0, 1),
        Range("Background", 0, 0, 1),
        Range("Text_Size", 1, 0.3f, 3),
        Range("Motion_Sens", 0.6f, 0, 1),
        Range("Motion_Decay", 0.9f, 0, 0.99f),
        Range("Volume_3D", 0, 0, 1),
        Range("Mix", 1, 0, 1),
        Text("Title", "ACTIVE|TRACK"),
        Text("Left_Info", "ID: 00482|MODE: TI|RES: 640x512|FOV: 24.6\xC2\xB0|IR: 7.5 - 13.5 \xC2\xB5m"),
        Text("Right_Info", "LAT: 22.57365\xC2\xB0 N|LON: 88.36389\xC2\xB0 E|ALT: 18.7 m"),
        Text("Lock_Text", "AUTO LOCK|ON"),
        Text("Bottom_Info", "GAIN: AUTO|LEVEL: AUTO|NUC: ON|AGC: MID"),
        FontOption(),
        {"Logo", ffgl::kTypeFile, 0.0f, 0.0f, 1.0f, "Logo", {}, ""},
        Option("Logo_Place", {"Off", "With Text", "Top Left", "Top Right", "Bottom Left", "Bottom Right", "Center"}, 2,
               "Logo"),
        Range("Logo_Size", 1, 0.1f, 4, "Logo"),
        Range("Logo_X", 0, -0.5f, 0.5f, "Logo"),
        Range("Logo_Y", 0, -0.5f, 0.5f, "Logo"),
        Range("Logo_Opacity", 1, 0, 1, "Logo"),
        Range("Studio_3D", 0, 0, 1),
        Range("Debris", 0.35f, 0, 1),
        Range("Collide", 1, 0, 1),
        Range("Ground", 1, 0, 1),
        Option("Material",
               {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light", "Sparks",
                "Sand Dust", "Digital"},
               0),
        Range("Edge_Smooth", 0.8f, 0, 1),
        Range("Inertia", 1, 0, 2),
        Option("Scope", {"Full Frame", "Person"}, 0),
        Option("Mask_Source", {"Alpha (NX7Alpha)", "Luma Key"}, 0),
        Range("Luma_Key", 0.12f, 0, 1),
        Option("Render_Scale", {"Auto", "Full", "75%", "50%"}, 0),
    };
    return table;
}

inline const std::vector<Parameter>& AlphaParameterTable() {
    static const std::vector<Parameter> table = {
        Option("Reach", {"Whole Body", "Near"}, 0),
        Range("People", 4, 1, 6),
        Option("Model", {"General", "Landscape"}, 0),
        Range("Threshold", 0.5f, 0, 1),
        Range("Softness", 0.2f, 0, 1),
        Range("Smoothing", 0.6f, 0, 1),
        Range("Edge_Refine", 0.8f, 0, 1),
        Range("Update_Interval", 1, 1, 8),
        Option("Output", {"Matte In Alpha", "Show Matte", "Cut Out Over Black"}, 0),
    };
    return table;
}

}  // namespace expected
