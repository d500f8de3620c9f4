// Copy and paste through the real system clipboard; needs an X display
// (ctest runs it under xvfb-run) and skips without one.
#include "PresetTestSupport.h"

#include "presets/PresetFolders.h"
#include "presets/PresetManager.h"

#include "PlatformFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace PresetTests;

namespace {

// JUCE's X11 clipboard assumes a display; only a local X server socket counts.
bool displayAvailable()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] != ':')
        return false;
    const auto number = juce::String(display + 1).upToFirstOccurrenceOf(".", false, false);
    return number.containsOnly("0123456789") && number.isNotEmpty()
           && juce::File("/tmp/.X11-unix/X" + number).exists();
}

} // namespace

TEST(PresetClipboard, CopyThenPasteEditedTextWithoutHeaderAndWithExtraLines)
{
    if (!displayAvailable())
        GTEST_SKIP() << "no X display";

    Tarvel::Platform::ScopedUserFolders folders;
    TestFace face;
    PresetManager manager(face.presetControls, Tarvel::Presets::presetsFolder());

    face.slider("Intensity").setValue(12.25);
    face.slider("Tap Tempo").setValue(140);
    face.combo("Channel Mode").setSelectedId(3);
    face.toggle("Tremolo Mode").setToggleState(true, juce::dontSendNotification);
    manager.copyPresetToClipboard();

    const auto copied = juce::SystemClipboard::getTextFromClipboard();
    ASSERT_TRUE(copied.startsWith("Tarvel plugin preset\n----Parameters----\nSlider Intensity: 12.25\n")) << copied;

    // As if pasted into a text editor: header gone, lines added, Windows line ends.
    auto edited = copied.fromFirstOccurrenceOf("----Parameters----\n", false, false);
    edited = "my favourite sound\r\n" + edited.replace("\n", "\r\n") + "\r\nsee you\r\n";
    juce::SystemClipboard::copyTextToClipboard(edited);

    face.slider("Intensity").setValue(99);
    face.slider("Tap Tempo").setValue(300);
    face.combo("Channel Mode").setSelectedId(1);
    face.toggle("Tremolo Mode").setToggleState(false, juce::dontSendNotification);
    manager.pastePresetFromClipboard();

    EXPECT_EQ(face.slider("Intensity").getValue(), 12.25);
    EXPECT_EQ(face.slider("Tap Tempo").getValue(), 140);
    EXPECT_EQ(face.combo("Channel Mode").getSelectedItemIndex(), 2);
    EXPECT_TRUE(face.toggle("Tremolo Mode").getToggleState());
}
