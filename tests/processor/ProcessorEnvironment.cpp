// JUCE's message manager and temporary user folders for the whole suite, so
// no processor ever touches the real user's application-data folders.
#include "PlatformFolders.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace {

class ProcessorEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        juceInit = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        folders = std::make_unique<Tarvel::Platform::ScopedUserFolders>();
    }
    void TearDown() override
    {
        folders.reset();
        juceInit.reset();
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInit;
    std::unique_ptr<Tarvel::Platform::ScopedUserFolders> folders;
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new ProcessorEnvironment);

} // namespace
