// A main component on its own (no editor, no processor) for the painting,
// language, theme and About page code, with the user folders in a temporary
// folder and the process-wide theme and texts put back afterwards.
#pragma once

#include "PlatformFolders.h"
#include "editor/EditorGlobals.h"
#include "editor/EditorSessionState.h"
#include "editor/RootComponent.h"
#include "look/ColourTheme.h"
#include "look/TextTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace LookTest {

class LookFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        helpWindowState = 1;
        root = std::make_unique<RootComponent>();
        root->setSessionState(&session);
    }
    void TearDown() override
    {
        root.reset();
        Tarvel::Look::selectTheme(Tarvel::Look::pink);
        Tarvel::Look::selectLanguage(Tarvel::Look::english);
    }

    juce::ComboBox& combo(const char* name) const { return *root->findComboBox(name); }
    juce::Button& button(const char* name) const { return *root->findButton(name); }
    juce::Slider& slider(const char* name) const { return *root->findSlider(name); }
    juce::Label& label(const char* name) const { return *root->findLabel(name); }
    // Selects the item at index (0-based), as the parameter binding does.
    void select(const char* name, int index) const
    {
        combo(name).setSelectedItemIndex(index, juce::dontSendNotification);
    }

    juce::Image render() const
    {
        juce::Image image(juce::Image::ARGB, root->getWidth(), root->getHeight(), true);
        juce::Graphics g(image);
        root->paintEntireComponent(g, false);
        return image;
    }

    Tarvel::Platform::ScopedUserFolders folders;
    Patchkit::EditorSessionState session;
    std::unique_ptr<RootComponent> root;
};

} // namespace LookTest
