#include "../../tools/golden/GoldenRenders.h"
#include "RenderSupport.h"

// The golden renders, which the processor reproduces when built into a test, come
// out of every built binary unchanged: the formats' wrappers and hosts deliver the
// same parameters and notes to the same blocks and add nothing to the sound.

void PrintTo (const GoldenRender& golden, std::ostream* os)
{
    *os << golden.name;
}

namespace
{
class GoldenThroughFormat : public ::testing::TestWithParam<std::tuple<PluginFormat, GoldenRender>>
{
};

std::string testName (const ::testing::TestParamInfo<std::tuple<PluginFormat, GoldenRender>>& info)
{
    return std::string (std::get<0> (info.param).name) + "_" + std::get<1> (info.param).name;
}

// Renders the golden settings through the host program with the plug-in argument and
// options given and expects the stored samples; output takes what the program printed.
void expectStoredSamples (const RenderHome& home, const GoldenRender& golden, const juce::String& plugin,
                          juce::StringArray options, juce::String& output)
{
    const auto expected = WavFile::read (juce::File (TORAVEL_TEST_DATA).getChildFile (golden.fileName()));
    ASSERT_TRUE (expected.valid) << golden.fileName() << " is missing; toravel-golden makes it";

    const auto out = home.file ("golden.wav");
    options.addArray (golden.renderArguments());
    options.addArray ({ "-o", out.getFullPathName() });
    const auto result = home.render (plugin, options);
    output = result.output;
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto actual = WavFile::read (out);
    ASSERT_TRUE (actual.valid);
    ASSERT_TRUE (actual.floatingPoint);
    ASSERT_EQ (actual.audio.getNumChannels(), expected.audio.getNumChannels());
    ASSERT_EQ (actual.audio.getNumSamples(), expected.audio.getNumSamples());
    for (int c = 0; c < actual.audio.getNumChannels(); ++c)
        for (int i = 0; i < actual.audio.getNumSamples(); ++i)
            ASSERT_EQ (actual.audio.getSample (c, i), expected.audio.getSample (c, i))
                << "channel " << c << ", sample " << i;
}
} // namespace

TEST_P (GoldenThroughFormat, BinaryRendersTheStoredSamples)
{
    const auto& [format, golden] = GetParam();
    RenderHome home;
    ASSERT_TRUE (home.isReady());
    juce::String output;
    expectStoredSamples (home, golden, format.plugin, {}, output);
}

INSTANTIATE_TEST_SUITE_P (Golden, GoldenThroughFormat,
                          ::testing::Combine (::testing::ValuesIn (pluginFormats),
                                              ::testing::ValuesIn (goldenRenders())),
                          testName);

// The LV2 bundle given by its path, or as the one the build put beside the program,
// with another plug-in in the user's folder (its manifest is all the LV2 library reads
// of it until it is used). Pointed at folders it had loaded already, the library loaded
// every LV2 plug-in on the machine again and printed a warning for each one, hundreds
// of lines before the render's own.
TEST (GoldenThroughLv2Bundle, RendersByPathPrintingNothingOfOtherPlugIns)
{
    RenderHome home;
    ASSERT_TRUE (home.lv2Bundle().deleteRecursively()); // found by its path, not here
    const auto other = home.lv2Folder().getChildFile ("Other.lv2");
    ASSERT_TRUE (other.createDirectory());
    ASSERT_TRUE (other.getChildFile ("manifest.ttl")
                     .replaceWithText ("<urn:toravel-test:other> a <http://lv2plug.in/ns/lv2core#Plugin> ;\n"
                                       "    <http://lv2plug.in/ns/lv2core#binary> <other.so> .\n"));

    const auto golden = goldenRenders().front();
    for (const auto& [plugin, options] : { std::pair{ juce::String (TORAVEL_LV2_BUNDLE), juce::StringArray() },
                                           std::pair{ juce::String(), juce::StringArray{ "--format", "lv2" } } })
    {
        SCOPED_TRACE (plugin + options.joinIntoString (" "));
        juce::String output;
        expectStoredSamples (home, golden, plugin, options, output);
        EXPECT_FALSE (output.contains ("Reloading")) << output;
        EXPECT_TRUE (output.contains (": LV2, 2 ch")) << output;
    }
}
