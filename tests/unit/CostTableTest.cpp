// The cost table against the plugins it is for: every parameter of both plugins is a feature
// row or named as none, so a parameter added to a plugin fails here until the table has it; and
// the count of texture reads the table's tool takes from a program's text.
#include "bench/CostTable.h"
#include "bench/ShaderReads.h"
#include "matte/AlphaEffect.h"
#include "plugin/IMAG_FLIR.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> ParameterNames(const ffglqs::Plugin& plugin) {
    std::vector<std::string> names;
    for (const auto& param : plugin.GetParams()) names.push_back(param->GetName());
    return names;
}

const bench::CostPlugin& TableOf(const std::string& name) {
    for (const bench::CostPlugin& plugin : bench::CostPlugins())
        if (plugin.name == name) return plugin;
    throw std::runtime_error("no cost table for " + name);
}

TEST(CostTable, EveryParameterIsAFeatureRowOrNamedAsNone) {
    const IMAG_FLIR flir;
    const matte::AlphaEffect alpha;
    const struct {
        const char* plugin;
        std::vector<std::string> parameters;
    } plugins[] = {{"NX7 FLIR", ParameterNames(flir)}, {"NX7 Alpha", ParameterNames(alpha)}};
    for (const auto& p : plugins) {
        EXPECT_EQ(bench::ParametersWithoutRow(TableOf(p.plugin), p.parameters), std::vector<std::string>())
            << p.plugin << ": give each of these a row of the cost table or name it as no feature";
    }
}

// A row or list naming a parameter the plugin does not have would hide a renamed one.
TEST(CostTable, NamesOnlyParametersThePluginsHave) {
    const IMAG_FLIR flir;
    const matte::AlphaEffect alpha;
    for (const bench::CostPlugin& table : bench::CostPlugins()) {
        const ffglqs::Plugin& plugin = table.name == "NX7 FLIR" ? static_cast<const ffglqs::Plugin&>(flir) : alpha;
        std::vector<std::string> named = table.noFeature;
        for (const bench::CostSetting& s : table.plain) named.push_back(s.param);
        for (const bench::CostRow& row : table.rows)
            for (const bench::CostSetting& s : row.settings) named.push_back(s.param);
        for (const std::string& name : named) EXPECT_NE(plugin.FindParam(name), nullptr) << table.name << ": " << name;
    }
}

TEST(ShaderReads, CountsTheReadsMainReaches) {
    const struct {
        const char* what;
        const char* text;
        int reads;
    } cases[] = {
        {"no main", "float f() { return texture(t, vec2(0.0)).r; }", -1},
        {"direct reads, textureSize is none",
         "void main() { c = texture(t, u) + texelFetch(t, ivec2(textureSize(t, 0)), 0); }", 2},
        {"through functions, each call counted",
         "vec4 a(vec2 p) { return texture(t, p); }\nvec4 b() { return a(u) + a(v); }\nvoid main() { c = b(); }", 2},
        {"overloads told apart by their arguments",
         "vec4 f(vec2 p, vec4 o) { return o; }\nvec4 f(vec2 p) { return f(p, texture(t, p)); }\nvoid main() { c = "
         "f(u); }",
         1},
        {"uncalled functions and comments left out",
         "vec4 unused() { return texture(t, u); }\n// texture(t, u)\nvoid main() { c = vec4(0.0); /* texture(t,u) */ }",
         0},
        {"a loop's reads times its trip count",
         "void main() { for (int k = 0; k < 9; ++k) { c += texture(t, u); } for (int k = 1; k <= 2; ++k) c += "
         "texture(t, u); }",
         11},
        {"a loop of unknown length counts once", "void main() { for (int k = 0; k < n; ++k) c += texture(t, u); }", 1},
        {"both sides of a branch", "void main() { if (x > 0.0) c = texture(t, u); else c = texture(t, v); }", 2},
        {"switched-off groups left out",
         "#define ON 1\n#define OFF_X\nvoid main() {\n#if ON && !defined(OFF_X)\nc = texture(t, u);\n#elif ON\nc = "
         "texture(t, v) + texture(t, w);\n#endif\n"
         "#ifndef OFF_X\nc += texture(t, u);\n#else\nc += texelFetch(t, p, 0);\n#endif\n}",
         3},
        {"object-like macros expanded",
         "#define READ c = texture(t, u);\n#define N 3\nvoid main() { for (int k = 0; k < N; ++k) { READ } }", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(bench::TextureReadsPerPixel(c.text), c.reads) << c.what;

    // A bound the draw knows (a uniform's value) counts as a literal would; an unknown one once.
    const std::string bounded =
        "#define SLICES uIn.z\nvoid main() { for (int i = 1; i <= SLICES; ++i) c += texture(t, u); for (int k = 0; k "
        "< n; ++k) c += texture(t, u); }";
    const auto known = [](const std::string& e) { return e == "uIn.z" ? 6L : -1L; };
    EXPECT_EQ(bench::TextureReadsPerPixel(bounded, known), 7);
    EXPECT_EQ(bench::TextureReadsPerPixel(bounded), 2);
}

}  // namespace
