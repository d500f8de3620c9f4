// Command line of tarvel-render.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TarvelRender {

struct RenderOptions {
    std::string pluginPath;
    std::string inputPath;
    std::string outputPath;
    std::string generatePath; // --generate-guitar
    uint32_t blockSize = 512;
    double generateRate = 48000.0;                         // --rate, for --generate-guitar
    std::vector<std::pair<std::string, std::string>> sets; // --set ID=VALUE, in order
    std::optional<double> tempo;
    bool playing = false;
    std::string saveStatePath;
    std::string loadStatePath;
};

extern const char* const usageText;

// Parses argv; on a mistake returns nullopt with the reason in error.
std::optional<RenderOptions> parseRenderOptions(int argc, const char* const* argv, std::string& error);

} // namespace TarvelRender
