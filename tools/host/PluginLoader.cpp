/*
 * Loads one plug-in for a host tool. It picks the framework's format from the argument's form: a
 * URI or a .lv2 bundle means LV2, .vst3 means VST3 and .so means VST. It then turns the argument
 * into the identifier that format's findAllTypesForFile expects and instantiates the first
 * description found. For an LV2 bundle path the identifier is the one plug-in URI in its
 * manifest.ttl, and the bundle's parent folder is scanned only when lv2FoldersLoaded, seeded by
 * the constructor, does not yet hold it. builtPlugin separately finds the binary the build put
 * beside this program.
 */
#include "PluginLoader.h"

namespace
{
bool looksLikeUri (const juce::String& text)
{
    // An absolute path that happens to contain "://" stays a path.
    return text.contains ("://") && !juce::File::isAbsolutePath (text);
}

// The plug-in URIs that a bundle's manifest declares: every subject written as
// <uri> and followed by "a lv2:Plugin".
juce::StringArray pluginUrisInManifest (const juce::File& manifest)
{
    juce::StringArray uris;
    const auto text = manifest.loadFileAsString();
    int start = 0;
    // Each <...> pair is a candidate subject; only the text right after its '>' decides, so
    // "<urn:x> a lv2:Plugin ;" yields "urn:x".
    while ((start = text.indexOfChar (start, '<')) >= 0)
    {
        const int end = text.indexOfChar (start, '>');
        if (end < 0)
            break;
        const auto uri = text.substring (start + 1, end);
        const auto rest = text.substring (end + 1).trimStart();
        if (rest.startsWith ("a lv2:Plugin") || rest.startsWith ("a <http://lv2plug.in/ns/lv2core#Plugin>"))
            uris.addIfNotAlreadyThere (uri);
        start = end + 1;
    }
    return uris;
}
} // namespace

PluginLoader::PluginLoader()
{
    formats.addDefaultFormats();
    // Without an LV2 format, lv2FoldersLoaded stays empty.
    for (auto* format : formats.getFormats())
        if (format->getName() == "LV2")
            lv2FoldersLoaded = format->getDefaultLocationsToSearch();
}

juce::AudioPluginFormat* PluginLoader::formatFor (const juce::String& fileOrUri) const
{
    const juce::String wanted = [&]() -> juce::String
    {
        // The trailing-slash forms cover a bundle path given as a directory with a final '/'.
        if (looksLikeUri (fileOrUri) || fileOrUri.endsWithIgnoreCase (".lv2") || fileOrUri.endsWithIgnoreCase (".lv2/"))
            return "LV2";
        if (fileOrUri.endsWithIgnoreCase (".vst3") || fileOrUri.endsWithIgnoreCase (".vst3/"))
            return "VST3";
        if (fileOrUri.endsWithIgnoreCase (".so"))
            return "VST";
        // Anything else gets an empty name, which load reports as unrecognised when no format
        // matches it.
        return {};
    }();

    for (int i = 0; i < formats.getNumFormats(); ++i)
        if (formats.getFormat (i)->getName() == wanted)
            return formats.getFormat (i);
    return nullptr;
}

juce::String PluginLoader::lv2Identifier (const juce::String& fileOrUri, juce::String& error)
{
    if (looksLikeUri (fileOrUri))
        return fileOrUri;

    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (fileOrUri));
    const auto uris = pluginUrisInManifest (bundle.getChildFile ("manifest.ttl"));
    // Zero and several plug-ins both fail; the empty return is what load checks.
    if (uris.size() != 1)
    {
        error = "expected one plug-in in " + bundle.getChildFile ("manifest.ttl").getFullPathName() + ", found " +
                juce::String (uris.size());
        return {};
    }
    return uris[0];
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::load (const juce::String& fileOrUri, double sampleRate,
                                                               int blockSize, juce::PluginDescription& description,
                                                               juce::String& error)
{
    auto* format = formatFor (fileOrUri);
    if (format == nullptr)
    {
        error = "no plug-in format recognises " + fileOrUri;
        return nullptr;
    }

    auto identifier = fileOrUri;
    if (format->getName() == "LV2")
    {
        identifier = lv2Identifier (fileOrUri, error);
        if (identifier.isEmpty())
            return nullptr;
        // The framework's LV2 host loads its default folders when it is made, and knows
        // a bundle elsewhere only once it is pointed at the bundle's folder. Pointed at
        // a folder it has loaded, the LV2 library loads every plug-in there again and
        // warns of each one, so each folder is loaded once.
        const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (fileOrUri);
        // The check is not recursive: with ~/.lv2 among the loaded folders, ~/.lv2/Toravel.lv2 is
        // skipped, but a bundle nested deeper gets its parent scanned.
        if (!looksLikeUri (fileOrUri) && !lv2FoldersLoaded.isFileInPath (bundle, false))
        {
            const juce::FileSearchPath folder (bundle.getParentDirectory().getFullPathName());
            // Called for its effect on the LV2 host; the returned list is not used.
            format->searchPathsForPlugins (folder, false, false);
            lv2FoldersLoaded.addPath (folder);
        }
    }
    else
    {
        // getChildFile leaves an absolute path as it is and resolves a relative one against the
        // working directory.
        identifier = juce::File::getCurrentWorkingDirectory().getChildFile (fileOrUri).getFullPathName();
    }

    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, identifier);
    if (found.isEmpty())
    {
        error = format->getName() + " host found no plug-in in " + identifier;
        return nullptr;
    }

    // Only the first description is used when a file holds several.
    description = *found[0];
    auto instance = formats.createPluginInstance (description, sampleRate, blockSize, error);
    // createPluginInstance can fail without setting error, so a message is supplied.
    if (instance == nullptr && error.isEmpty())
        error = "could not instantiate " + description.name;
    return instance;
}

juce::String builtPlugin (const juce::String& format)
{
    const auto artefacts = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                               .getParentDirectory()
                               .getParentDirectory()
                               .getChildFile ("Toravel_artefacts");
    // Any other format string, including "vst3", selects the VST3 bundle.
    const auto relative = format == "lv2"   ? "LV2/Toravel.lv2"
                          : format == "vst" ? "VST/libToravel.so"
                                            : "VST3/Toravel.vst3";
    // The first configuration in this order whose binary exists wins.
    for (const auto* configuration : { "Release", "RelWithDebInfo", "MinSizeRel", "Debug" })
    {
        const auto candidate = artefacts.getChildFile (configuration).getChildFile (relative);
        if (candidate.exists())
            return candidate.getFullPathName();
    }
    // With no build found, the Release path is returned even though it does not exist.
    return artefacts.getChildFile ("Release").getChildFile (relative).getFullPathName();
}
