// The About page's version and build lines, on each system's C library (the Windows build
// runs this suite under wine).
#include "look/BuildInfo.h"

#include <gtest/gtest.h>

TEST(BuildInfo, VersionAndBuildLines)
{
    EXPECT_EQ(Tarvel::Look::versionText, "Version: beta 0.1.0");
    EXPECT_EQ(Tarvel::Look::formatBuildMoment("Dec 31 2026", "01:59:07"), "31 Dec 2026 01:59hs");
    EXPECT_EQ(Tarvel::Look::formatBuildMoment("Mar  5 2027", "23:04:59"), "05 Mar 2027 23:04hs");
    EXPECT_EQ(Tarvel::Look::formatBuildMoment("Foo 5 2027", "23:04:59"), "");
    EXPECT_EQ(Tarvel::Look::formatBuildMoment("Mar 32 2027", "23:04:59"), "");
    EXPECT_EQ(Tarvel::Look::formatBuildMoment("Mar  5 2027", "24:04:59"), "");
    const auto& build = Tarvel::Look::buildText;
    ASSERT_TRUE(build.startsWith("Build: ")) << build;
    EXPECT_TRUE(build.endsWith("hs"));
    EXPECT_EQ(build.length(), juce::String("Build: 31 Dec 2026 01:59hs").length()) << build;
}
