#include "bench/CostTable.h"

#include <algorithm>

namespace bench {
namespace {

std::vector<CostRow> FlirRows() {
    std::vector<CostRow> rows;
    for (const char* material : {"Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light",
                                 "Sparks", "Sand Dust", "Digital"}) {
        rows.push_back({std::string("Debris: ") + material, {{"Material", material}, {"Debris", "1"}}});
    }
    const std::vector<CostRow> features = {
        {"Studio 3D", {{"Studio_3D", "1"}}},
        {"Volume 3D", {{"Volume_3D", "1"}}},
        {"Inertia", {{"Inertia", "1"}}},
        {"HUD", {{"HUD", "1"}}},
        {"Logo (Top Left)", {{"Logo", "docs/logo-example.png"}, {"Logo_Place", "Top Left"}}},
        {"Edge glow", {{"Edge", "0.5"}}},
        {"Edge smoothing", {{"Edge_Smooth", "0.8"}}},
        {"Mix below 1", {{"Mix", "0.5"}}},
        {"Render_Scale: Auto", {{"Render_Scale", "Auto"}}},
        {"Render_Scale: 75%", {{"Render_Scale", "75%"}}},
        {"Render_Scale: 50%", {{"Render_Scale", "50%"}}},
    };
    rows.insert(rows.end(), features.begin(), features.end());
    return rows;
}

}  // namespace

const std::vector<CostPlugin>& CostPlugins() {
    static const std::vector<CostPlugin> kPlugins = {
        {"NX7 FLIR",
         {{"Scope", "Person"},
          {"Material", "None"},
          {"Studio_3D", "0"},
          {"Volume_3D", "0"},
          {"Inertia", "0"},
          {"HUD", "0"},
          {"Logo_Place", "Off"},
          {"Edge", "0"},
          {"Edge_Smooth", "0"},
          {"Mix", "1"},
          {"Render_Scale", "Full"}},
         FlirRows(),
         // Tracking and the thermal mapping run in every frame; texts, sizes and the logo's place
         // change what is drawn, not how much; Collide and Ground steer the debris.
         {"Blob_Source",  "Threshold",   "Max_Blobs",    "Blob_Smooth", "Contrast",    "Background",
          "Text_Size",    "Motion_Sens", "Motion_Decay", "Title",       "Left_Info",   "Right_Info",
          "Lock_Text",    "Bottom_Info", "Font",         "Logo_Size",   "Logo_X",      "Logo_Y",
          "Logo_Opacity", "Collide",     "Ground",       "Scope",       "Mask_Source", "Luma_Key"}},
        {"NX7 Alpha",
         {{"Reach", "Near"}},
         {
             {"Reach: Whole Body", {{"Reach", "Whole Body"}}},
             {"Model: Landscape", {{"Model", "Landscape"}}},
             {"Update_Interval: 2", {{"Update_Interval", "2"}}},
             {"Update_Interval: 4", {{"Update_Interval", "4"}}},
         },
         // The matte's threshold, smoothing and refinement run in every frame at any value; the
         // output choice only changes what the last pass writes; "Whole Body" runs one crop per
         // network run whatever the number of `People`.
         {"People", "Threshold", "Softness", "Smoothing", "Edge_Refine", "Output"}},
    };
    return kPlugins;
}

std::vector<std::string> ParametersWithoutRow(const CostPlugin& plugin, const std::vector<std::string>& parameters) {
    std::vector<std::string> missing;
    for (const std::string& param : parameters) {
        bool named = std::find(plugin.noFeature.begin(), plugin.noFeature.end(), param) != plugin.noFeature.end();
        for (const CostRow& row : plugin.rows)
            for (const CostSetting& setting : row.settings) named = named || setting.param == param;
        if (!named) missing.push_back(param);
    }
    return missing;
}

}  // namespace bench
