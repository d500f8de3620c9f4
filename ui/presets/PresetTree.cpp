/*
 * Reads a folder recursively into a tree of nodes plus one flat list of files, with the nodes
 * holding positions in that list. A single Scanner serves the whole walk, so its entry count and
 * its set of visited folders apply across all levels.
 */
#include "PresetTree.h"

#include <filesystem>
#include <set>
#include <system_error>

namespace Tarvel::Presets {
namespace {

class Scanner {
public:
    Scanner(PresetTree& treeToFill, const PresetTreeLimits& scanLimits) : tree(treeToFill), limits(scanLimits) {}

    void scan(const juce::File& folder, PresetFolderNode& node, int depth)
    {
        // The root has depth 0. A folder that is too deep or was already visited stays in the tree
        // as an empty node, because the caller adds it either way.
        if (depth > limits.maxDepth || !enter(folder))
            return;

        // Iterated lazily, so a folder with a huge number of entries is read
        // only up to the limit.
        for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findDirectories)) {
            if (!take())
                return;
            const auto sub = entry.getFile();
            PresetFolderNode child;
            child.name = sub.getFileName();
            scan(sub, child, depth + 1);
            node.folders.push_back(std::move(child));
        }
        for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFiles)) {
            if (!take())
                return;
            const auto path = entry.getFile().getFullPathName();
            // The index is taken before the push, when the list size equals the position the new
            // entry will get.
            node.entries.push_back(static_cast<int>(tree.list.size()));
            tree.list.push_back({presetNameFromPath(path), path});
        }
    }

private:
    // A folder whose real location was entered before (a link back up the
    // tree) is shown but not entered again.
    bool enter(const juce::File& folder)
    {
        // The canonical path resolves links, so two routes to one folder compare equal. A folder
        // that cannot be resolved counts as not enterable.
        std::error_code error;
        const auto real = std::filesystem::canonical(std::filesystem::u8path(folder.getFullPathName().toStdString()), error);
        if (error)
            return false;
        return entered.insert(real.u8string()).second;
    }

    // The count never goes down, so once the limit is passed the loops of all enclosing folders
    // stop as well.
    bool take() { return ++taken <= limits.maxEntries; }

    PresetTree& tree;
    const PresetTreeLimits& limits;
    std::set<std::string> entered;
    int taken = 0;
};

} // namespace

juce::String presetNameFromPath(const juce::String& path)
{
    const int separator = path.lastIndexOfChar(juce::File::getSeparatorChar());
    const int dot = path.lastIndexOfChar('.');
    // With "/" as separator, "/a/Lead.v2.tarvelpreset" gives "Lead.v2", and in "/a.b/noext" the
    // dot lies before the separator, so the name is "noext".
    if (dot >= separator + 2)
        return path.substring(separator + 1, dot);
    return path.substring(separator + 1);
}

PresetTree scanPresetFolder(const juce::File& folder, const PresetTreeLimits& limits)
{
    PresetTree tree;
    tree.root.name = folder.getFileName();
    if (folder.isDirectory()) {
        Scanner scanner(tree, limits);
        scanner.scan(folder, tree.root, 0);
    }
    return tree;
}

} // namespace Tarvel::Presets
