// The presets folder tree as the preset menu lists it: depth-first, the
// sub-folders of each folder before its files, in the order the file system
// gives them. Entry indices are positions in the flat list. Message thread.
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Tarvel::Presets {

struct PresetEntry {
    juce::String name; // file name without folder and extension
    juce::String path; // full path
};

struct PresetFolderNode {
    juce::String name;
    std::vector<PresetFolderNode> folders;
    std::vector<int> entries; // indices into PresetTree::list
};

struct PresetTree {
    PresetFolderNode root;
    std::vector<PresetEntry> list;
};

// Bounds that keep a hostile tree (a link loop, a huge folder) from stalling
// the editor; a normal presets folder is far below them.
struct PresetTreeLimits {
    int maxDepth = 16;
    int maxEntries = 10000; // files and folders together
};

// The text between the last separator and the last ".", or everything after
// the separator when that "." does not come at least two characters later
// (".hidden", "noext").
juce::String presetNameFromPath(const juce::String& path);

// Every file and folder below folder, hidden ones included. A folder reached
// again through a link is listed but not entered twice.
PresetTree scanPresetFolder(const juce::File& folder, const PresetTreeLimits& limits = {});

} // namespace Tarvel::Presets
