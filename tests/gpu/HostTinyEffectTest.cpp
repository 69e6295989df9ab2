// The headless host against a tiny effect of known behaviour: what it reads from a plugin,
// how it hands pictures over and reads them back, and that its checks catch a plugin that
// breaks the GL contract.
#include "host/EglContext.h"
#include "host/HostError.h"
#include "host/LoadedPlugin.h"
#include "host/PluginInstance.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using host::Picture;

// Top half red, bottom half blue, opaque: orientation mistakes swap the halves.
Picture TwoBands(uint32_t width, uint32_t height) {
    // Width and height are fixed here, and every pixel is written below, so no byte of the result
    // depends on how a new Picture starts out.
    Picture picture(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = picture.At(x, y);
            // Row 0 is the top. Integer division gives the middle row of an odd height to the
            // bottom band: of 5 rows, 0 and 1 are red and 2 to 4 are blue.
            const bool top = y < height / 2;
            p[0] = top ? 200 : 10;
            p[1] = 40;
            p[2] = top ? 10 : 220;
            p[3] = 255;
        }
    return picture;
}

// Each test gets its own context and its own load of the plugin. Members are built in declaration
// order, so the context exists before the plugin is loaded and is destroyed after it; keep
// context_ first.
class TinyEffect : public ::testing::Test {
protected:
    host::EglContext context_;
    host::LoadedPlugin plugin_{NX7_TINY_EFFECT_PATH};
};

TEST_F(TinyEffect, ReadsInformationCapabilitiesAndThumbnail) {
    const host::PluginDescription& d = plugin_.Description();
    EXPECT_EQ(d.uniqueId, "TINY");
    EXPECT_EQ(d.name, "Tiny Invert");
    EXPECT_EQ(d.apiMajor, 2u);
    EXPECT_EQ(d.apiMinor, 1u);
    EXPECT_EQ(d.versionMajor, 1u);
    EXPECT_EQ(d.versionMinor, 2u);
    EXPECT_EQ(d.description, "Inverts its input");
    EXPECT_EQ(d.shortName, "Tiny");
    EXPECT_EQ(plugin_.Capabilities().minimumInputs, 1u);
    EXPECT_EQ(plugin_.Capabilities().maximumInputs, 1u);
    EXPECT_EQ(plugin_.Capabilities().setTime, 1u);
    EXPECT_EQ(plugin_.Capabilities().topLeftOrientation, 0u);
    ASSERT_EQ(plugin_.Thumbnail().width, 2u);
    ASSERT_EQ(plugin_.Thumbnail().height, 1u);
    EXPECT_EQ(plugin_.Thumbnail().pixels, (std::vector<uint32_t>{0xFF0000FFu, 0x00FF00FFu}));
}

TEST_F(TinyEffect, ReadsTheParameterTable) {
    const host::ParameterTable& table = plugin_.Parameters();
    // A fatal check, since a table of another size would make the lookups below fail with less
    // telling errors.
    ASSERT_EQ(table.Size(), 4u);
    const host::ParameterInfo& amount = table.Get("Amount");
    EXPECT_EQ(amount.type, ffgl::kTypeStandard);
    EXPECT_FLOAT_EQ(amount.defaultValue, 1.0f);
    EXPECT_FLOAT_EQ(amount.minimum, 0.0f);
    EXPECT_FLOAT_EQ(amount.maximum, 1.0f);
    EXPECT_EQ(amount.group, "");

    const host::ParameterInfo& misbehave = table.Get("Misbehave");
    EXPECT_EQ(misbehave.type, ffgl::kTypeOption);
    // Fatal because elements 1 and 5 are indexed below.
    ASSERT_EQ(misbehave.elements.size(), 7u);
    EXPECT_EQ(misbehave.elements[1].label, "Leave Program");
    // The option's value equals its position, which is why a refusal can offer positions 0-6 for
    // the seven elements.
    EXPECT_FLOAT_EQ(misbehave.elements[5].value, 5.0f);
    EXPECT_EQ(misbehave.separatorPositions, std::vector<uint32_t>{1});

    const host::ParameterInfo& label = table.Get("Label");
    EXPECT_EQ(label.type, ffgl::kTypeText);
    EXPECT_EQ(label.defaultText, "tiny");
    EXPECT_EQ(label.group, "Words");

    const host::ParameterInfo& picture = table.Get("Picture");
    EXPECT_EQ(picture.type, ffgl::kTypeFile);
    EXPECT_EQ(picture.fileExtensions, (std::vector<std::string>{"png", "jpg"}));
    EXPECT_EQ(table.Find("amount"), nullptr) << "lookup is case-sensitive";
}

TEST_F(TinyEffect, InstanceReadsDisplayNamesAndRoundTripsValues) {
    host::PluginInstance instance(plugin_, 64, 48);
    // Display names are read through the instance, and lookup still goes by the plain name:
    // "Amount" finds the entry shown as "Invert Amount". A parameter without a display name of its
    // own reads as an empty string.
    EXPECT_EQ(instance.Parameters().Get("Amount").displayName, "Invert Amount");
    EXPECT_EQ(instance.Parameters().Get("Label").displayName, "");

    instance.Set("Amount", "0.25");
    EXPECT_FLOAT_EQ(instance.GetFloat("Amount"), 0.25f);
    // An option is set by its label here and read back as its value, so "Clean" comes back as 0.
    instance.Set("Misbehave", "Clean");
    EXPECT_FLOAT_EQ(instance.GetFloat("Misbehave"), 0.0f);
    instance.Set("Label", "hello world");
    EXPECT_EQ(instance.GetText("Label"), "hello world");
    // Three kinds of refusal: text that is no number, a position one past the last (7 of 0-6), and
    // a negative position.
    EXPECT_THROW(instance.Set("Amount", "lots"), host::HostError);
    EXPECT_THROW(instance.Set("Misbehave", "7"), host::HostError);
    EXPECT_THROW(instance.Set("Misbehave", "-1"), host::HostError);
    // Refusals name what would fit: the range, the options.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"1.5", "Amount must be between 0 and 1, not 1.5"},
        {"-0.01", "Amount must be between 0 and 1, not -0.01"},
        {"nan", "Amount must be between 0 and 1, not nan"},
    };
    // ADD_FAILURE lets the loop go on to the remaining values where FAIL would leave the test. The
    // "nan" case matters because every ordered comparison with NaN is false, so a check written as
    // "below minimum or above maximum" would let it through.
    for (const auto& [value, message] : refused) {
        try {
            instance.Set("Amount", value);
            ADD_FAILURE() << value << " was accepted";
        } catch (const host::HostError& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
    // 0.25 was set before the refusals, so reading it back shows that none of them reached the
    // plugin.
    EXPECT_FLOAT_EQ(instance.GetFloat("Amount"), 0.25f) << "a refused value is not sent";
    try {
        instance.Set("Misbehave", "Sometimes");
        ADD_FAILURE() << "an unknown option label was accepted";
    } catch (const host::HostError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Misbehave has no option \"Sometimes\" (options: \"Clean\", \"Leave Program\", \"Leave Blend\", "
                  "\"Change Alignment\", \"Leave Unit 1\", \"Raise GL Error\", \"Leave Sampler\" or positions 0-6)");
    }
    // An unknown name is refused, and so is a number for a text parameter.
    EXPECT_THROW(instance.Set("Nothing", "1"), host::HostError);
    EXPECT_THROW(instance.SetFloat("Label", 1.0f), host::HostError);
    instance.Close();
}

TEST_F(TinyEffect, PollsEventsUntilTheyAreCleared) {
    host::PluginInstance instance(plugin_, 32, 32);
    // A new instance has nothing pending, so the event found below comes from setting the option.
    EXPECT_TRUE(instance.PollEvents().empty());
    instance.SetOptionPosition("Misbehave", 0);
    std::vector<ffgl::ParamEvent> events = instance.PollEvents();
    // Fatal because events[0] is read next. The flags are compared whole, so an additional flag
    // would fail the test too.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].param, 1u);
    EXPECT_EQ(events[0].flags, uint64_t(ffgl::kEventDisplayName));
    // The first poll took the event, so a second one with no change in between finds nothing.
    EXPECT_TRUE(instance.PollEvents().empty());
}

// The output is the input inverted and upright: top band cyan-ish (255-200), bottom yellow-ish.
void ExpectInvertedBands(const Picture& out) {
    // Samples the middle column at a quarter and three quarters of the height, far from the edge
    // between the bands, where scaling could mix them. For 96x64 these are (48, 16) and (48, 48).
    const uint8_t* top = out.At(out.width / 2, out.height / 4);
    const uint8_t* bottom = out.At(out.width / 2, out.height * 3 / 4);
    // Inverted, the red band gives 255-200=55 and 255-10=245, the blue one 255-10=245 and
    // 255-220=35. A flipped picture would put 245 in top[0]. The tolerance of 2 leaves room for
    // rounding; alpha must stay exactly 255.
    EXPECT_NEAR(top[0], 55, 2);
    EXPECT_NEAR(top[2], 245, 2);
    EXPECT_NEAR(bottom[0], 245, 2);
    EXPECT_NEAR(bottom[2], 35, 2);
    EXPECT_EQ(top[3], 255);
}

TEST_F(TinyEffect, ProcessesAFrameUprightThroughTheHostFramebuffer) {
    host::PluginInstance instance(plugin_, 96, 64);
    instance.SetTime(1.5);
    instance.SetBeat(128.0f, 0.25f);
    const Picture out = instance.Process(TwoBands(96, 64));
    ASSERT_EQ(out.width, 96u);
    ASSERT_EQ(out.height, 64u);
    ExpectInvertedBands(out);
    instance.Close();
}

// The picture fills only part of a larger texture; sampling past the usable maximum would
// bring in the magenta padding.
TEST_F(TinyEffect, PictureSmallerThanItsTextureUsesOnlyTheContent) {
    host::PluginInstance instance(plugin_, 80, 60);
    const Picture input = TwoBands(80, 60);
    // The 80x60 picture covers 80/128 = 0.625 of the texture's width and 60/128 = 0.46875 of its
    // height; coordinates beyond those reach the padding.
    const Picture out = instance.Process({host::FrameInput{&input, 128, 128}});
    ExpectInvertedBands(out);
    for (uint32_t y = 0; y < out.height; ++y)
        for (uint32_t x = 0; x < out.width; ++x) {
            const uint8_t* p = out.At(x, y);
            // Magenta padding comes out of the inversion as green, hence low red and blue with
            // high green. Content cannot match, as its red is about 55 or 245.
            ASSERT_FALSE(p[0] < 30 && p[1] > 200 && p[2] < 30) << "padding sampled at " << x << "," << y;
        }
}

TEST_F(TinyEffect, ResizeChangesTheOutputSize) {
    host::PluginInstance instance(plugin_, 64, 64);
    // Only the output changes size: the input stays 64x64, so the effect has to scale it to 40x24.
    instance.Resize(40, 24);
    const Picture out = instance.Process(TwoBands(64, 64));
    EXPECT_EQ(out.width, 40u);
    EXPECT_EQ(out.height, 24u);
    ExpectInvertedBands(out);
}

struct Misbehaviour {
    const char* option;
    const char* reported;  // the line the state report must contain
    // Whether the instance also compares the active texture unit, which it does not do by default.
    bool compareActiveUnit;
};

// GoogleTest finds this by argument-dependent lookup when it prints a case. Without it the struct
// would be shown as raw bytes, pointer values included.
void PrintTo(const Misbehaviour& misbehaviour, std::ostream* out) { *out << misbehaviour.option; }

class TinyEffectMisbehaving : public TinyEffect, public ::testing::WithParamInterface<Misbehaviour> {};

TEST_P(TinyEffectMisbehaving, StateCheckNamesWhatWasLeftChanged) {
    host::PluginInstance instance(plugin_, 32, 32, host::InstanceOptions{GetParam().compareActiveUnit});
    instance.SetOption("Misbehave", GetParam().option);
    try {
        // Process has to throw. FAIL returns from the test instead of throwing, so the catch below
        // does not swallow it.
        instance.Process(TwoBands(32, 32));
        FAIL() << "no error for " << GetParam().option;
    } catch (const host::HostError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().reported), std::string::npos) << error.what();
    }
}

// The texts for the program and the sampler stop after the arrow because the new object's name is
// up to the driver. The alignment case relies on the host keeping 1, which makes GL's default of 4
// a change.
INSTANTIATE_TEST_SUITE_P(Cases, TinyEffectMisbehaving,
                         ::testing::Values(Misbehaviour{"Leave Program", "program: 0 -> ", false},
                                           Misbehaviour{"Leave Blend", "blend enabled: 0 -> 1", false},
                                           Misbehaviour{"Change Alignment", "unpack alignment: 1 -> 4", false},
                                           Misbehaviour{"Leave Unit 1", "active texture unit: 0 -> 1", true},
                                           Misbehaviour{"Raise GL Error", "GL error 0x0500 after process", false},
                                           Misbehaviour{"Leave Sampler", "sampler on unit 2: 0 -> ", false}),
                         // Test names from the option ("LeaveProgram"), stable from run to run.
                         [](const ::testing::TestParamInfo<Misbehaviour>& test) {
                             std::string name;
                             // Test names may not contain spaces, so "Leave Unit 1" becomes
                             // "LeaveUnit1". The cast is needed because isalnum is undefined for
                             // negative char values.
                             for (const char* c = test.param.option; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

TEST_F(TinyEffect, ActiveUnitIsNotComparedByDefault) {
    host::PluginInstance instance(plugin_, 32, 32);
    instance.SetOption("Misbehave", "Leave Unit 1");
    // The same option is reported in the cases above, where the comparison is switched on.
    EXPECT_NO_THROW(instance.Process(TwoBands(32, 32)));
}

TEST(HostLoading, ReportsFilesThatAreNotPlugins) {
    try {
        host::LoadedPlugin plugin("/nonexistent/plugin.so");
        FAIL();
    } catch (const host::HostError& error) {
        EXPECT_NE(std::string(error.what()).find("/nonexistent/plugin.so"), std::string::npos);
    }
    try {
        // A real shared library, so loading succeeds and the missing entry point is what gets
        // reported.
        host::LoadedPlugin plugin("libm.so.6");
        FAIL();
    } catch (const host::HostError& error) {
        EXPECT_NE(std::string(error.what()).find("exports no plugMain"), std::string::npos);
    }
}

// An entry point that fails every code except kDeinitialise, so that shutting down is not what
// goes wrong.
ffgl::Mixed RefusesToInitialise(uint32_t code, ffgl::Mixed, void*) {
    return ffgl::MixedFromU32(code == ffgl::kDeinitialise ? ffgl::kSuccess : ffgl::kFail);
}

ffgl::Mixed ReportsVersionOne(uint32_t code, ffgl::Mixed, void*) {
    // Static because the caller receives a pointer to it and reads it after this function has
    // returned.
    static ffgl::PluginInfo info{1, 5, {'O', 'L', 'D', '1'}, "Old", ffgl::kEffect};
    if (code == ffgl::kGetInfo) return ffgl::MixedFromPtr(&info);
    // Everything else succeeds, leaving the major version 1 as the reason for the refusal.
    return ffgl::MixedFromU32(ffgl::kSuccess);
}

TEST(HostLoading, ReportsPluginsThatFailTheOpeningCalls) {
    // LoadedPlugin also accepts an entry point directly, so these cases need no library file.
    EXPECT_THROW(host::LoadedPlugin plugin(&RefusesToInitialise), host::HostError);
    try {
        host::LoadedPlugin plugin(&ReportsVersionOne);
        FAIL();
    } catch (const host::HostError& error) {
        EXPECT_NE(std::string(error.what()).find("API 1"), std::string::npos) << error.what();
    }
}

}  // namespace
