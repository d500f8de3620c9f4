#include "PresetFiles.h"

#include "PlatformFolders.h"

namespace Tarvel::Presets {

std::optional<PresetValues> readPresetFile(const juce::File& file)
{
    const auto bytes = Platform::readRegularFile(file, maxPresetTextBytes);
    if (!bytes)
        return std::nullopt;
    // Raw bytes rather than JUCE text: a binary or non-UTF-8 file is just a
    // file without key lines, and a NUL byte does not end the text.
    return parsePresetText(std::string_view(static_cast<const char*>(bytes->getData()), bytes->getSize()));
}

std::unique_ptr<juce::FileOutputStream> openPresetFileForRewrite(const juce::File& file)
{
    if (file == juce::File() || (!Platform::fileAttributesMissing(file) && !Platform::isRegularFile(file)))
        return nullptr;
    auto stream = std::make_unique<juce::FileOutputStream>(file, 16384);
    if (!stream->openedOk())
        return nullptr;
    stream->setPosition(0);
    stream->truncate();
    return stream;
}

bool replacePresetFileWithCrLfText(const juce::File& file, const std::string& text)
{
    return file.replaceWithText(juce::String(text), false, false, "\r\n");
}

} // namespace Tarvel::Presets
