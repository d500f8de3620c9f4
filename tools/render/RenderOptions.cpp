/*
 * Turns the argument list of tarvel-render into one RenderOptions value, or into no value plus a
 * reason. parseRenderOptions walks the arguments once from left to right, storing paths as given
 * and checking the numeric options against their ranges as it meets them. Only after that walk
 * does it check that the options together describe some work. No file is opened here, so a wrong
 * path is left to the code that opens it. The parser does not read usageText, so a new option has
 * to be added in both places.
 */
#include "RenderOptions.h"

#include <cmath>
#include <cstdlib>

namespace TarvelRender {

const char* const usageText =
    "usage: tarvel-render --generate-guitar OUT.wav [--rate HZ]\n"
    "       tarvel-render --plugin PATH.clap --in IN.wav --out OUT.wav [options]\n"
    "options:\n"
    "  --block N            frames per block (default 512)\n"
    "  --set ID=VALUE       set a parameter (name or id) to a plain value before the first block; repeatable\n"
    "  --tempo BPM          host tempo sent with every block\n"
    "  --playing            the host transport plays (moves on block by block)\n"
    "  --load-state FILE    restore this plug-in state before rendering\n"
    "  --save-state FILE    save the plug-in state after rendering\n"
    "  --rate HZ            sample rate of --generate-guitar (default 48000)\n";

namespace {

// out is written even when the text is refused, so look at it only after a true result. "48000"
// and "4.8e4" pass; "48k" and "inf" do not.
bool parseNumber(const std::string& text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // The empty check is needed because strtod on "" leaves end at the terminator, which would
    // look like a complete parse.
    return !text.empty() && end != nullptr && *end == 0 && std::isfinite(out);
}

} // namespace

std::optional<RenderOptions> parseRenderOptions(int argc, const char* const* argv, std::string& error)
{
    RenderOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as it stands, even if it begins with dashes, and moves i past it
        // so that the loop does not read it as an option.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        double number = 0.0;
        if (arg == "--plugin") {
            if (!value(options.pluginPath))
                return std::nullopt;
        } else if (arg == "--in") {
            if (!value(options.inputPath))
                return std::nullopt;
        } else if (arg == "--out") {
            if (!value(options.outputPath))
                return std::nullopt;
        } else if (arg == "--generate-guitar") {
            if (!value(options.generatePath))
                return std::nullopt;
        } else if (arg == "--save-state") {
            if (!value(options.saveStatePath))
                return std::nullopt;
        } else if (arg == "--load-state") {
            if (!value(options.loadStatePath))
                return std::nullopt;
        } else if (arg == "--block") {
            if (!value(v))
                return std::nullopt;
            // The range is checked on the double, so the cast below cannot overflow. "5e2" passes
            // as 500; "512.5" fails the floor test.
            if (!parseNumber(v, number) || number < 1 || number > 65536 || number != std::floor(number)) {
                error = "--block wants a whole number of frames from 1 to 65536";
                return std::nullopt;
            }
            options.blockSize = static_cast<uint32_t>(number);
        } else if (arg == "--rate") {
            if (!value(v))
                return std::nullopt;
            if (!parseNumber(v, number) || number < 8000 || number > 384000) {
                error = "--rate wants a sample rate from 8000 to 384000 Hz";
                return std::nullopt;
            }
            options.generateRate = number;
        } else if (arg == "--tempo") {
            if (!value(v))
                return std::nullopt;
            if (!parseNumber(v, number) || number <= 0 || number > 999) {
                error = "--tempo wants beats per minute above 0";
                return std::nullopt;
            }
            // A tempo alone is enough for render to send a transport, even without --playing.
            options.tempo = number;
        } else if (arg == "--playing") {
            options.playing = true;
        } else if (arg == "--set") {
            if (!value(v))
                return std::nullopt;
            // The last "=" splits, so a parameter name may hold one itself: "A=B=0.5" gives the
            // name "A=B" and the value "0.5".
            const auto eq = v.rfind('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == v.size()) {
                error = "--set wants ID=VALUE, got '" + v + "'";
                return std::nullopt;
            }
            // The value stays text here; resolveSettings checks that it is a number once the
            // plug-in is loaded.
            options.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (arg == "--help" || arg == "-h") {
            // No value together with an empty error means help was asked for: main then exits with
            // 0 instead of 2.
            error.clear();
            return std::nullopt;
        } else {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
    }
    // One of the three paths is enough to count as a render, so a lone --in is reported as
    // incomplete rather than ignored, also next to --generate-guitar.
    const bool rendering = !options.pluginPath.empty() || !options.inputPath.empty() || !options.outputPath.empty();
    if (options.generatePath.empty() && !rendering) {
        error = "nothing to do";
        return std::nullopt;
    }
    if (rendering && (options.pluginPath.empty() || options.inputPath.empty() || options.outputPath.empty())) {
        error = "rendering needs --plugin, --in and --out";
        return std::nullopt;
    }
    return options;
}

} // namespace TarvelRender
