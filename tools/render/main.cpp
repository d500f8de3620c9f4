// tarvel-render: streams a WAV file through a CLAP plug-in block by block with
// our test host, or writes a generated guitar-like phrase.
#include "ClapHost.h"
#include "GuitarPhrase.h"
#include "RenderOptions.h"
#include "WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

namespace {

using namespace TarvelRender;
using TarvelHost::ClapInstance;
using TarvelHost::ClapLibrary;
using TarvelHost::ParamChange;

// Files longer than this get a progress line.
constexpr double progressAfterSeconds = 20.0;

// Returns the exit code for failed work, so a caller can report and leave in one statement.
int fail(const std::string& message)
{
    std::cerr << "tarvel-render: " << message << "\n";
    return 1;
}

// The whole phrase is held in memory and written with one call, unlike render, which works in
// blocks.
int generate(const RenderOptions& options)
{
    const auto phrase = generateGuitarPhrase(options.generateRate);
    WavWriter writer;
    std::string error;
    if (!writer.open(options.generatePath, static_cast<int>(options.generateRate), error))
        return fail(error);
    // close runs only after a good write; after a failed one the destructor of writer closes the
    // file.
    if (!writer.write(phrase.left.data(), phrase.right.data(), static_cast<uint32_t>(phrase.left.size())) ||
        !writer.close())
        return fail("cannot write " + options.generatePath);
    std::cout << "Generated: " << options.generatePath << " (" << phrase.left.size() / options.generateRate << " s)\n";
    return 0;
}

// Replaces the contents of out. An empty file is a success with no bytes, so refusing an empty
// state is up to the plug-in.
bool readFile(const std::string& path, std::vector<uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Replaces an existing file. A failed open leaves the stream in a failed state, so the check at
// the end covers that too.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// "--set ID=VALUE": the plain value goes through the plug-in's own text parser,
// so it lands in the plug-in's value space; a plug-in without one gets it clamped.
bool resolveSettings(const ClapInstance& plugin, const RenderOptions& options, std::vector<ParamChange>& changes,
                     std::string& error)
{
    // Leaves before the plug-in is asked for its parameters.
    if (options.sets.empty())
        return true;
    const auto all = plugin.params(); // asked once for every setting
    for (const auto& [key, text] : options.sets) {
        const auto param = ClapInstance::findParam(all, key);
        if (!param) {
            error = "no parameter '" + key + "'; the plug-in has:";
            for (const auto& p : all)
                error += "\n  '" + p.name + "' (id " + std::to_string(p.id) + ")";
            return false;
        }
        char* end = nullptr;
        const double plain = std::strtod(text.c_str(), &end);
        // The text must be a plain number even if the plug-in could parse more: "50%" is refused
        // before the plug-in sees it.
        if (end == text.c_str() || *end != 0 || !std::isfinite(plain)) {
            error = "'" + text + "' is no number for '" + param->name + "'";
            return false;
        }
        const auto value = plugin.textToValue(param->id, text);
        // Only the fallback is clamped: with a range of 0 to 1, "1.5" becomes 1. A value from the
        // plug-in's own parser is passed on as it is.
        changes.push_back({param->id, value ? *value : std::clamp(plain, param->minValue, param->maxValue), 0});
    }
    return true;
}

// Channels to hand the plug-in on its input or output side: one for a mono
// plug-in (a single one-channel port), two otherwise, as before.
uint32_t channelsFor(const ClapInstance& plugin, bool input)
{
    // Only a single port with a single channel gives one. A plug-in without the extension, with
    // several ports or with a wider port is handed two channels.
    const auto* ports = plugin.extension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    clap_audio_port_info_t info{};
    if (ports != nullptr && ports->count(plugin.plugin(), input) == 1 &&
        ports->get(plugin.plugin(), 0, input, &info) && info.channel_count == 1)
        return 1;
    return 2;
}

// Runs the whole render in one pass. The input is opened first because its sample rate drives the
// activation, the transport and the output file. Each early return relies on the destructors of
// the local objects for cleaning up.
int render(const RenderOptions& options)
{
    std::string error;
    WavReader reader;
    if (!reader.open(options.inputPath, error))
        return fail(error);
    const double rate = reader.sampleRate();

    // Declared before plugin and therefore destroyed after it: the instance runs code that lives
    // in this library.
    auto library = ClapLibrary::open(options.pluginPath, error);
    if (library == nullptr)
        return fail(error);
    // Only the first plug-in in the library is used.
    const auto* descriptor = library->descriptor(0);
    if (descriptor == nullptr)
        return fail(options.pluginPath + " offers no plug-in");
    auto plugin = ClapInstance::create(*library, descriptor->id, error);
    if (plugin == nullptr)
        return fail(error);

    // The state is restored before the settings are resolved and sent, so a --set value is applied
    // on top of the restored one.
    if (!options.loadStatePath.empty()) {
        std::vector<uint8_t> state;
        if (!readFile(options.loadStatePath, state))
            return fail("cannot read " + options.loadStatePath);
        if (!plugin->loadState(state))
            return fail("the plug-in refused the state in " + options.loadStatePath);
    }
    std::vector<ParamChange> firstBlockChanges;
    if (!resolveSettings(*plugin, options, firstBlockChanges, error))
        return fail(error);

    // Blocks may have from 1 to blockSize frames, which the last one needs: 1000 frames in blocks
    // of 512 arrive as 512 and 488.
    if (!plugin->activate(rate, 1, options.blockSize) || !plugin->startProcessing())
        return fail("the plug-in would not start at " + std::to_string(static_cast<int>(rate)) + " Hz");

    // Opened only once the plug-in runs, because opening empties an existing file: a plug-in that
    // will not start leaves an earlier render intact.
    WavWriter writer;
    if (!writer.open(options.outputPath, static_cast<int>(rate), error))
        return fail(error);

    TarvelHost::TransportState transport;
    // With --playing alone the transport runs at 120 BPM. With neither option the plug-in is given
    // no transport at all.
    const bool sendTransport = options.tempo.has_value() || options.playing;
    transport.tempo = options.tempo.value_or(120.0);
    transport.playing = options.playing;

    const uint32_t block = options.blockSize;
    // A mono plug-in hears the left channel, and its output goes to both.
    const uint32_t inputChannels = channelsFor(*plugin, true);
    const uint32_t outputChannels = channelsFor(*plugin, false);
    // Allocated once for the largest block. The pointer arrays below refer to this storage, so
    // these vectors must not be resized during the loop.
    std::vector<float> inL(block), inR(block), outL(block), outR(block);
    const float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    const int64_t total = reader.frames();
    // At 48000 Hz the input has to be longer than 960000 frames.
    const bool showProgress = total > static_cast<int64_t>(progressAfterSeconds * rate);
    int64_t done = 0;
    int shownPercent = -1;
    bool first = true;

    for (;;) {
        const uint32_t n = reader.read(inL.data(), inR.data(), block);
        // The render ends with the input, so the output has exactly as many frames as were read. A
        // reverb tail is kept only as far as the input file has silence at its end.
        if (n == 0)
            break;
        // Taken before the advance below, so the first block gets the starting position.
        const auto clapTransport = transport.toClap();
        const auto status =
            plugin->process(inputs, inputChannels, outputs, outputChannels, n,
                            first ? firstBlockChanges : std::vector<ParamChange>{},
                            sendTransport ? &clapTransport : nullptr);
        if (status == CLAP_PROCESS_ERROR)
            return fail("the plug-in failed to process a block");
        if (outputChannels == 1)
            std::copy_n(outL.begin(), n, outR.begin());
        // The settings went out with the block just processed; later blocks carry no changes.
        first = false;
        transport.advance(n, rate);
        if (!writer.write(outL.data(), outR.data(), n))
            return fail("cannot write " + options.outputPath);
        plugin->pumpMainThread(); // the host's main thread: timers and callbacks between blocks

        done += n;
        if (showProgress && total > 0) {
            // The line is redrawn only when the whole percentage changes, not for every block. It
            // goes to stderr, which keeps stdout for the final message.
            const int percent = static_cast<int>(100 * done / total);
            if (percent != shownPercent) {
                shownPercent = percent;
                std::fprintf(stderr, "\rRendering %s: %3d%% (%.1f of %.1f s)", options.inputPath.c_str(), percent,
                             done / rate, total / rate);
                std::fflush(stderr);
            }
        }
    }
    // Leaves the line that the carriage returns kept rewriting.
    if (showProgress)
        std::fprintf(stderr, "\n");

    // Processing stops before the state is saved, while deactivation waits until after it.
    plugin->stopProcessing();
    if (!writer.close())
        return fail("cannot finish " + options.outputPath);
    // The audio file is already closed here, so a state that cannot be saved still leaves a
    // finished render behind.
    if (!options.saveStatePath.empty()) {
        const auto state = plugin->saveState();
        if (!state || !writeFile(options.saveStatePath, *state))
            return fail("cannot save the plug-in state to " + options.saveStatePath);
    }
    plugin->deactivate();
    std::cout << "Rendered: " << options.outputPath << " (" << done / rate << " s at " << rate << " Hz through "
              << descriptor->name << ")\n";
    return 0;
}

} // namespace

// Exit codes: 0 for success or help, 1 for work that failed, 2 for a command line that could not
// be used.
int main(int argc, char** argv)
{
    std::string error;
    const auto options = parseRenderOptions(argc, argv, error);
    if (!options) {
        if (!error.empty())
            std::cerr << "tarvel-render: " << error << "\n";
        std::cerr << usageText;
        return error.empty() ? 0 : 2;
    }
    // Generating comes first, so one command can write the phrase and then render it by naming the
    // same file for --generate-guitar and --in. If generating fails, nothing is rendered.
    if (!options->generatePath.empty()) {
        if (const int rc = generate(*options); rc != 0)
            return rc;
    }
    // The parser refuses an incomplete set of paths, so a plug-in path implies an input and an
    // output.
    if (!options->pluginPath.empty())
        return render(*options);
    return 0;
}
