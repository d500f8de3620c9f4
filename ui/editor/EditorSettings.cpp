/*
 * Locates, checks and reads the settings file of the editor. CustomAudioEditor calls
 * inspectSettingsFile first, passes an unreadable file to clearUnreadableSettingsFile, and only
 * then gives storeOptions to the JUCE store. The inspection bounds size and nesting before
 * anything is parsed, so a damaged file is treated like a first run. The read functions work on
 * the opened store and accept null when there is none.
 */
#include "editor/EditorSettings.h"

#include "PlatformFolders.h"
#include "presets/PresetText.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace EditorSettings {
namespace {

// How deep elements nest in text, with tags read as an XML parser reads them
// (comments, CDATA, declarations and quoted attribute values skipped). Errs
// on the deep side: any other "<" opens an element.
int nestingDepth(std::string_view text)
{
    // A flat scan, so its own stack use does not grow with the nesting. An element a that holds b,
    // which holds a self-closed c, gives 2: the self-closed one adds no level.
    int depth = 0;
    int deepest = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '<')
            continue;
        const auto skipPast = [&](std::string_view end) {
            const auto at = text.find(end, i + 1);
            // Stops on the last character of the end mark, as the loop then steps past it. Without
            // an end mark the rest of the text is skipped.
            i = at == std::string_view::npos ? text.size() : at + end.size() - 1;
        };
        const auto rest = text.substr(i);
        if (rest.substr(0, 4) == "<!--")
            skipPast("-->");
        else if (rest.substr(0, 9) == "<![CDATA[")
            skipPast("]]>");
        else if (rest.substr(0, 2) == "<?")
            skipPast("?>");
        else if (rest.substr(0, 2) == "<!")
            skipPast(">");
        else if (rest.substr(0, 2) == "</") {
            // Held at 0 so that stray closing tags cannot offset later nesting: two of them
            // followed by two opening tags still give 2.
            depth = std::max(0, depth - 1);
            skipPast(">");
        } else {
            // An opening tag up to its ">"; "/>" closes it at once.
            char quote = 0;
            // Tracks the open quote, because a ">" inside an attribute value does not end the tag.
            std::size_t end = i + 1;
            for (; end < text.size(); ++end) {
                const char c = text[end];
                if (quote != 0) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            // A tag cut off by the end of the text counts as an opening one.
            if (end >= text.size() || text[end - 1] != '/')
                deepest = std::max(deepest, ++depth);
            i = end;
        }
    }
    return deepest;
}

// Text nested exactly to the limit still passes.
bool withinNesting(const juce::String& text)
{
    return nestingDepth(std::string_view(text.toRawUTF8(), text.getNumBytesAsUTF8())) <= maxSettingsNesting;
}

} // namespace

// An empty File means that the platform folder is unknown; the editor then runs without a settings
// store.
juce::File settingsFolder()
{
    const auto appData = Tarvel::Platform::userApplicationDataFolder();
    if (appData == juce::File())
        return {};
    return appData.getChildFile("Kovalt").getChildFile("Tarvel").getChildFile("Settings");
}

// Has to match applicationName and filenameSuffix in storeOptions, or the file inspected would not
// be the one the store opens.
juce::File settingsFile(const juce::File& folder)
{
    return folder.getChildFile("Tarvel.settings");
}

juce::PropertiesFile::Options storeOptions(const juce::File& folder)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Tarvel";
    options.filenameSuffix = "settings";
    // An absolute folder name makes the per-user and the common file one file.
    options.folderName = folder.getFullPathName();
    options.commonToAllUsers = true;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // In milliseconds. Changes made within this time share one write, such as the ratios stored
    // while the window is dragged; the editor's destructor saves whatever is still waiting.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

SettingsFileState inspectSettingsFile(const juce::File& file)
{
    if (Tarvel::Platform::fileAttributesMissing(file))
        return SettingsFileState::missing;
    // Only a regular file is opened: a pipe would block the reader for ever.
    const auto bytes = Tarvel::Platform::readRegularFile(file, maxSettingsFileBytes);
    if (!bytes)
        return SettingsFileState::unreadable;
    const auto text = juce::String::createStringFromData(bytes->getData(), (int) bytes->getSize());
    // Must come before the parser, which calls itself for each nested element and could run out of
    // stack on deep input.
    if (!withinNesting(text))
        return SettingsFileState::unreadable;
    const auto document = juce::parseXMLIfTagMatches(text, "PROPERTIES");
    if (document == nullptr)
        return SettingsFileState::unreadable;
    // The store parses every value again when it saves: a value holding
    // escaped markup must keep within the limit too.
    for (auto* value : document->getChildWithTagNameIterator("VALUE"))
        if (!withinNesting(value->getStringAttribute("val")))
            return SettingsFileState::unreadable;
    return SettingsFileState::readable;
}

// False makes the editor go without a store for this session. A folder of that name is left in
// place and gives true.
bool clearUnreadableSettingsFile(const juce::File& file)
{
    if (file.isDirectory())
        return true;
    // Asks the file system again instead of relying on the result of the deletion alone.
    return file.deleteFile() && Tarvel::Platform::fileAttributesMissing(file);
}

// The fallback covers only a missing store or key. Text that is present goes to the preset parser,
// whatever it holds.
int readInt(const juce::PropertiesFile* settings, const char* key, int fallback)
{
    if (settings == nullptr || !settings->containsKey(key))
        return fallback;
    return Tarvel::Presets::parsePresetInteger(settings->getValue(key).toStdString());
}

double readSizeRatio(const juce::PropertiesFile* settings)
{
    if (settings == nullptr || !settings->containsKey(sizeRatioKey))
        return 1.0;
    const auto text = settings->getValue(sizeRatioKey).trim();
    // getDoubleValue reads a leading number and ignores what follows, so "1.5abc" would pass as
    // 1.5 without this test.
    if (!text.containsOnly("0123456789.-+eE") || !text.containsAnyOf("0123456789"))
        return 1.0;
    const double ratio = text.getDoubleValue();
    // A ratio outside the limits falls back to 1 instead of moving to the nearest limit; both
    // limits themselves are accepted.
    if (!std::isfinite(ratio) || ratio < minimumSizeRatio || ratio > maximumSizeRatio)
        return 1.0;
    return ratio;
}

// Only "1", with or without surrounding spaces, shows the help area. A missing key reads as empty
// text and hides it, as does "true".
int readHelpWindow(const juce::PropertiesFile* settings)
{
    if (settings == nullptr)
        return 0;
    const auto text = settings->getValue(helpWindowKey).trim();
    return text == "1" ? 1 : 0;
}

} // namespace EditorSettings
