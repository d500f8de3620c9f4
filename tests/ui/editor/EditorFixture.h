// An editor over the stand-in processor, with the user folders pointed at a
// temporary folder and the process-wide editor state, theme and texts reset.
#pragma once

#include "EditorTestSupport.h"

#include "PlatformFolders.h"
#include "editor/CustomAudioEditor.h"
#include "editor/EditorGlobals.h"
#include "editor/EditorSettings.h"
#include "look/ColourTheme.h"
#include "look/TextTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace EditorTest {

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        helpWindowState = 1;
        relayoutPending = false;
        settingsFileMissing = 0;
    }
    // The theme and the texts are process-wide: the next test starts from the first run's.
    void TearDown() override
    {
        closeEditor();
        Tarvel::Look::selectTheme(Tarvel::Look::pink);
        Tarvel::Look::selectLanguage(Tarvel::Look::english);
    }

    CustomAudioEditor& openEditor()
    {
        editor = std::make_unique<CustomAudioEditor>(processor, processor.core, session);
        return *editor;
    }
    void closeEditor() { editor.reset(); }

    RootComponent& root() { return editor->rootComponent(); }

    juce::File settingsFile() const { return EditorSettings::settingsFile(EditorSettings::settingsFolder()); }
    void writeSettings(const juce::String& text) const
    {
        settingsFile().getParentDirectory().createDirectory();
        ASSERT_TRUE(settingsFile().replaceWithText(text));
    }
    static juce::String settingsXml(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
        for (const auto& [key, value] : values)
            text << "  <VALUE name=\"" << key << "\" val=\"" << value << "\"/>\n";
        return text + "</PROPERTIES>\n";
    }
    // The editor's own paint consumes a pending relayout, as on screen.
    void paintEditor()
    {
        juce::Image image(juce::Image::ARGB, juce::jmax(1, editor->getWidth()), juce::jmax(1, editor->getHeight()), true);
        juce::Graphics g(image);
        editor->paintEntireComponent(g, false);
    }

    Tarvel::Platform::ScopedUserFolders folders;
    Tarvel::Platform::ScopedUserLocale locale{"en_US"};
    TableProcessor processor;
    Patchkit::EditorSessionState session;
    std::unique_ptr<CustomAudioEditor> editor;
};

} // namespace EditorTest
