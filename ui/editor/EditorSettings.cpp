#include "editor/EditorSettings.h"

#include "PlatformFolders.h"

#include <cmath>

namespace EditorSettings {

juce::File settingsFolder()
{
    const auto appData = Tarvel::Platform::userApplicationDataFolder();
    if (appData == juce::File())
        return {};
    return appData.getChildFile("Kovalt").getChildFile("Tarvel").getChildFile("Settings");
}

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
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

bool isFirstRun(const juce::File& file)
{
    return Tarvel::Platform::fileAttributesMissing(file);
}

double readSizeRatio(const juce::PropertiesFile* settings)
{
    if (settings == nullptr || !settings->containsKey(sizeRatioKey))
        return 1.0;
    const auto text = settings->getValue(sizeRatioKey).trim();
    if (!text.containsOnly("0123456789.-+eE") || !text.containsAnyOf("0123456789"))
        return 1.0;
    const double ratio = text.getDoubleValue();
    if (!std::isfinite(ratio) || ratio < minimumSizeRatio || ratio > maximumSizeRatio)
        return 1.0;
    return ratio;
}

int readHelpWindow(const juce::PropertiesFile* settings)
{
    if (settings == nullptr)
        return 0;
    const auto text = settings->getValue(helpWindowKey).trim();
    return text == "1" ? 1 : 0;
}

} // namespace EditorSettings
