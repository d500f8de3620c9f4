// The editor's size through the CLAP ABI, as hosts negotiate it: adjust_size
// answers a size that keeps the aspect ratio and the limits and that it gives
// back unchanged when offered again (hosts feed it its own answer), and
// set_size takes every size adjust_size answers. With and without the help
// area, whose height changes the aspect ratio.
#include "PluginTestSupport.h"

#include <filesystem>
#include <fstream>

namespace {

// Offers the editor many window sizes and checks the answers, once for each Face. The help setting
// is read from disk, so SetUp writes the settings file before it loads the plug-in and creates the
// editor. The tests then pass sizes through adjust_size, set_size and get_size, and TearDown
// destroys the editor before the base class cleans up.
struct Face {
    const char* label;
    int helpWindow; // the settings file's value
    uint32_t baseHeight;
};

constexpr Face faces[] = {{"WithHelpArea", 1, 640}, {"WithoutHelpArea", 0, 550}};
constexpr uint32_t baseWidth = 700;

class EditorSize : public PluginTests::PluginInstanceTest, public ::testing::WithParamInterface<Face> {
protected:
    void SetUp() override
    {
        if (!PluginTests::fileExists(TARVEL_CLAP))
            GTEST_SKIP() << TARVEL_CLAP << " is not built yet";
#if defined(_WIN32)
        GTEST_SKIP() << "the settings file is written to the temporary user folders of the Linux tests";
#endif
        // Must run before XDG_CONFIG_HOME is read below, so that the settings land in the
        // temporary folder and not the user's own.
        PluginTests::isolateUserFolders();
        const auto folder = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Kovalt" / "Tarvel" / "Settings";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "Tarvel.settings")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"helpWindow\" val=\""
            << GetParam().helpWindow << "\"/>\n</PROPERTIES>\n";
        load(TARVEL_CLAP);
        gui = PluginTests::createEditor(plugin());
        ASSERT_NE(gui, nullptr);
    }

    void TearDown() override
    {
        // gui is still null when SetUp skipped or failed early, because GoogleTest runs TearDown
        // even then.
        if (gui != nullptr)
            gui->destroy(plugin().plugin());
        PluginTests::PluginInstanceTest::TearDown();
    }

    std::pair<uint32_t, uint32_t> adjusted(uint32_t width, uint32_t height)
    {
        EXPECT_TRUE(gui->adjust_size(plugin().plugin(), &width, &height));
        return {width, height};
    }

    const clap_plugin_gui_t* gui = nullptr;
};

TEST_P(EditorSize, AdjustSizeIsAFixedPointThatKeepsTheRatioAndTheLimits)
{
    const uint32_t base = GetParam().baseHeight;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(gui->get_size(plugin().plugin(), &w, &h));
    // Stops here if the setting was not picked up, as each later check computes with this base
    // height.
    ASSERT_EQ(h, base) << "the settings file chose the face";

    // Values cluster around the limits and base sizes: 174 and 175 at a quarter of the width, 1279
    // to 1281 at twice 640, 1399 to 1401 at twice 700.
    const uint32_t sides[] = {1, 100, 160, 174, 175, 300, 549, 550, 640, 699, 700, 701, 785, 999, 1000, 1100,
                              1279, 1280, 1281, 1399, 1400, 1401, 2000, 5000};
    for (uint32_t width : sides)
        for (uint32_t height : sides) {
            SCOPED_TRACE(testing::Message() << "offered " << width << "x" << height);
            const auto first = adjusted(width, height);
            EXPECT_EQ(adjusted(first.first, first.second), first) << "offering the answer again changes it";
            EXPECT_GE(first.second, base / 4);
            EXPECT_LE(first.second, base * 2);
            // The width is cut to whole pixels: height 300 on base 640 gives 328.125, so 328. The
            // added 0.001 keeps a whole result from dropping by one through floating-point
            // rounding.
            EXPECT_EQ(first.first, (uint32_t) (first.second * (double) baseWidth / base + 0.001)) << "the ratio";
            // Smaller offers cannot contain the answer: 100x100 on base 640 must still give a
            // height of at least 160.
            if (width >= baseWidth / 4 && height >= base / 4) {
                EXPECT_LE(first.first, width) << "inside the offered size";
                EXPECT_LE(first.second, height);
            }
        }

    // A host that re-checks its window's size keeps it.
    std::pair<uint32_t, uint32_t> size = {1000, 1000};
    // Rounding that lost one pixel per pass would add up here.
    for (int i = 0; i < 5; ++i)
        size = adjusted(size.first, size.second);
    EXPECT_EQ(size, adjusted(1000, 1000)) << "the window creeps";

    for (uint32_t height : {1u, 300u, 640u, 1000u, 1280u, 5000u}) {
        const auto answer = adjusted(5000, height);
        ASSERT_TRUE(gui->set_size(plugin().plugin(), answer.first, answer.second));
        ASSERT_TRUE(gui->get_size(plugin().plugin(), &w, &h));
        EXPECT_EQ(std::make_pair(w, h), answer) << "set_size keeps what adjust_size answered";
    }
}

// The label becomes part of the test name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Faces, EditorSize, ::testing::ValuesIn(faces),
                         [](const ::testing::TestParamInfo<Face>& info) { return std::string(info.param.label); });

} // namespace
