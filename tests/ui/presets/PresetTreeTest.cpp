// The presets folder tree as the menu lists it.
#include "PresetTestSupport.h"

#include "presets/PresetTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace PresetTests;

namespace {

// Checks how a preset's name is cut from its path and what scanPresetFolder builds from real files
// on disk. Each scan test fills the fixture's own directory, scans it, and compares the flat list
// with the folder nodes, whose entries are indices into that list. The directory is made before
// each test and deleted after it, so no files carry over.
class PresetTreeScan : public ::testing::Test {
protected:
    juce::TemporaryFile temporary;
    // Built from temporary, so it must stay declared after it: members are initialised in
    // declaration order.
    juce::File root = temporary.getFile();

    void SetUp() override { ASSERT_TRUE(root.createDirectory()); }
    // false keeps the deletion from following symbolic links, one of which points back at root in
    // the link loop test.
    void TearDown() override { root.deleteRecursively(false); }

    juce::File touch(const juce::String& relative)
    {
        auto file = root.getChildFile(relative);
        writeBytes(file, "Slider Gain: 1\n");
        return file;
    }
};

// Every entry index in node's subtree, depth-first, sub-folders first.
void collect(const PresetFolderNode& node, std::vector<int>& indices)
{
    // Recursing before adding the node's own entries is what puts root files last; with the two
    // loops swapped, the 0 to 5 sequence expected below would no longer hold.
    for (const auto& sub : node.folders)
        collect(sub, indices);
    for (int i : node.entries)
        indices.push_back(i);
}

} // namespace

TEST(PresetTreeNames, NameEndsAtTheLastDotUnlessItIsTooCloseToTheSeparator)
{
    struct Row {
        const char* path;
        const char* name;
    };
    // A dot counts only after the last separator and not directly behind it: "/p.d/file" keeps
    // "file" and "/p/.hidden" keeps its dot, while "/p/.hidden.tarvelpreset" is cut at the later
    // dot.
    constexpr Row rows[] = {
        {"/p/Warm tremolo + ambience.tarvelpreset", "Warm tremolo + ambience"},
        {"/p/my.old.tarvelpreset", "my.old"},
        {"/p/noextension", "noextension"},
        {"/p/.hidden", ".hidden"},
        {"/p/.hidden.tarvelpreset", ".hidden"},
        {"/p/a.b", "a"},
        {"/p.d/file", "file"},
        {"/p/trailing.", "trailing"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(presetNameFromPath(row.path), row.name) << row.path;
}

TEST_F(PresetTreeScan, DepthFirstWithSubFoldersBeforeFilesAndIndicesAsListPositions)
{
    touch("Factory/Reverb/Far away.tarvelpreset");
    touch("Factory/Tremolo/Ping pong tremolo.tarvelpreset");
    touch("User/.hidden.tarvelpreset");
    touch("User/two.dots.tarvelpreset");
    touch("User/noext");
    root.getChildFile("User/empty").createDirectory();
    touch("Default.tarvelpreset");

    const auto tree = scanPresetFolder(root);
    // Six files were written; the empty folder gets a node but no list entry. The assertion is
    // fatal because list[5] is read below.
    ASSERT_EQ(tree.list.size(), 6u);

    std::vector<int> order;
    collect(tree.root, order);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5})) << "indices run depth-first in list order";

    ASSERT_EQ(tree.root.folders.size(), 2u);
    ASSERT_EQ(tree.root.entries.size(), 1u);
    EXPECT_EQ(tree.list[5].name, "Default") << "root files come after every sub-folder";
    EXPECT_EQ(tree.list[5].path, root.getChildFile("Default.tarvelpreset").getFullPathName());

    // Sibling folders may come in either order, so the two are told apart by name.
    const auto& user = tree.root.folders[0].name == "User" ? tree.root.folders[0] : tree.root.folders[1];
    const auto& factory = tree.root.folders[0].name == "User" ? tree.root.folders[1] : tree.root.folders[0];
    EXPECT_EQ(factory.name, "Factory");
    EXPECT_EQ(factory.folders.size(), 2u);
    ASSERT_EQ(user.folders.size(), 1u);
    EXPECT_EQ(user.folders[0].name, "empty");
    EXPECT_TRUE(user.folders[0].entries.empty() && user.folders[0].folders.empty());

    // A set, because the order of files within one folder is not part of what is checked.
    std::set<juce::String> userNames;
    for (int i : user.entries)
        userNames.insert(tree.list[(size_t) i].name);
    EXPECT_EQ(userNames, (std::set<juce::String>{".hidden", "two.dots", "noext"}));
}

TEST_F(PresetTreeScan, MissingFolderGivesAnEmptyTree)
{
    const auto tree = scanPresetFolder(root.getChildFile("absent"));
    EXPECT_TRUE(tree.list.empty());
    EXPECT_TRUE(tree.root.folders.empty());
}

TEST_F(PresetTreeScan, LinkLoopIsListedButNotEnteredAgain)
{
    touch("User/a.tarvelpreset");
    // The call is made on the target and takes the link as its argument: User/loop leads back to
    // root, and following it would reach User/loop again.
    ASSERT_TRUE(root.createSymbolicLink(root.getChildFile("User/loop"), false));
    const auto self = root.getChildFile("self");
    ASSERT_TRUE(self.createSymbolicLink(self, false));

    const auto tree = scanPresetFolder(root);
    // "self" links to itself: it may show as a file or not at all.
    EXPECT_GE(tree.list.size(), 1u);
    // One entry is "a"; a second is allowed only for "self".
    EXPECT_LE(tree.list.size(), 2u);
    const auto user = std::find_if(tree.root.folders.begin(), tree.root.folders.end(),
                                   [](const auto& f) { return f.name == "User"; });
    ASSERT_NE(user, tree.root.folders.end());
    ASSERT_EQ(user->folders.size(), 1u);
    EXPECT_EQ(user->folders[0].name, "loop");
    EXPECT_TRUE(user->folders[0].folders.empty() && user->folders[0].entries.empty());
    ASSERT_EQ(user->entries.size(), 1u);
    EXPECT_EQ(tree.list[(size_t) user->entries[0]].name, "a");
}

TEST_F(PresetTreeScan, HugeFoldersAreCutAtTheEntryLimit)
{
    for (int i = 0; i < 3000; ++i)
        writeBytes(root.getChildFile("many/p" + juce::String(i) + ".tarvelpreset"), "x");
    // The default limits must let all 3000 files through, so the cut below comes from maxEntries
    // alone.
    EXPECT_EQ(scanPresetFolder(root).list.size(), 3000u);

    PresetTreeLimits limits;
    limits.maxEntries = 100;
    const auto cut = scanPresetFolder(root, limits);
    EXPECT_EQ(cut.list.size(), 99u) << "one entry is the folder itself";
}
