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
// options given, expects the stored samples, and returns what the program printed.
juce::String renderExpectingStoredSamples (const RenderHome& home, const GoldenRender& golden,
                                           const juce::String& plugin, juce::StringArray options)
{
    const auto expected = WavFile::read (juce::File (TORAVEL_TEST_DATA).getChildFile (golden.fileName()));
    EXPECT_TRUE (expected.valid) << golden.fileName() << " is missing; toravel-golden makes it";

    const auto out = home.file ("golden.wav");
    options.addArray (golden.renderArguments());
    options.addArray ({ "-o", out.getFullPathName() });
    const auto result = home.render (plugin, options);
    EXPECT_EQ (result.exitCode, 0) << result.output;

    const auto actual = WavFile::read (out);
    EXPECT_TRUE (actual.valid && actual.floatingPoint) << result.output;
    EXPECT_EQ (actual.audio.getNumChannels(), expected.audio.getNumChannels());
    EXPECT_EQ (actual.audio.getNumSamples(), expected.audio.getNumSamples());
    if (!expected.valid || actual.audio.getNumChannels() != expected.audio.getNumChannels() ||
        actual.audio.getNumSamples() != expected.audio.getNumSamples())
        return result.output;
    for (int c = 0; c < actual.audio.getNumChannels(); ++c)
        for (int i = 0; i < actual.audio.getNumSamples(); ++i)
            if (actual.audio.getSample (c, i) != expected.audio.getSample (c, i))
            {
                ADD_FAILURE() << "channel " << c << ", sample " << i << ": " << actual.audio.getSample (c, i)
                              << ", not " << expected.audio.getSample (c, i);
                return result.output;
            }
    return result.output;
}
} // namespace

TEST_P (GoldenThroughFormat, BinaryRendersTheStoredSamples)
{
    const auto& [format, golden] = GetParam();
    RenderHome home;
    ASSERT_TRUE (home.isReady());
    renderExpectingStoredSamples (home, golden, format.plugin, {});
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
                     .replaceWithText ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                       "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                       "<urn:toravel-test:other> a lv2:Plugin ;\n"
                                       "    lv2:binary <other.so> ;\n"
                                       "    rdfs:seeAlso <other.ttl> .\n"));
    ASSERT_TRUE (other.getChildFile ("other.ttl")
                     .replaceWithText ("@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                                       "<urn:toravel-test:other> doap:name \"Other\" .\n"));

    const auto golden = goldenRenders().front();
    for (const auto& [plugin, options] : { std::pair{ juce::String (TORAVEL_LV2_BUNDLE), juce::StringArray() },
                                           std::pair{ juce::String(), juce::StringArray{ "--format", "lv2" } } })
    {
        SCOPED_TRACE (plugin + options.joinIntoString (" "));
        const auto output = renderExpectingStoredSamples (home, golden, plugin, options);
        EXPECT_FALSE (output.contains ("Reloading")) << output;
        EXPECT_TRUE (output.contains (": LV2, 2 ch")) << output;
    }
}
