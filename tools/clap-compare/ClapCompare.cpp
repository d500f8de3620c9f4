// tarvel-clap-compare: what one build of the plug-in shows through the CLAP ABI,
// written to files by one build and checked by the other.
//
//   describe     <module> <out.txt>               descriptor, parameter ids, names, ranges, defaults
//   same-description <module> <reference.txt>     exit 1 unless this build shows the same
//   render       <module> <out.f32>               the fixed test render (see below)
//   same-render  <module> <reference.f32> <tol>   exit 1 when a sample differs by more than tol
//   save-state   <module> <out.state> <out.values> sets a value pattern, saves the state
//   load-state   <module> <in.state> <in.values>  loads the state, exit 1 unless the values match
//   create       <module>                         creates and destroys one instance
//   open-editor  <module> <out.bmp>               Windows: shows the editor, saves a picture of it
//
// The render runs every parameter at its default except Global Mode "Extended"
// and Noise 0, which silences the seeded noise sources: their seeds come from
// rand() and clock(), which differ between runs and C libraries.
#include "ClapHost.h"
#if defined(_WIN32)
#include "WindowsEditor.h"
#endif

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace TarvelHost;

// These four values fix the size of a render file: 188 * 256 * 2 = 96256 floats, or 385024 bytes.
// After a change to the block or channel counts, compareRender refuses older references.
constexpr double renderRate = 48000.0;
constexpr uint32_t renderBlock = 256;
constexpr uint32_t renderBlocks = 188; // about one second
constexpr uint32_t channelCount = 2;

// The order of the members matters: they are destroyed in reverse, so the instance goes while the
// library that holds its code is still loaded.
struct Plugin {
    std::unique_ptr<ClapLibrary> library;
    std::unique_ptr<ClapInstance> instance;
};

// Leaves with the same code 1 as a failed comparison. std::exit does not unwind the stack, so a
// plug-in held by a caller's local variable is not destroyed on this path.
[[noreturn]] void fail(const std::string& message)
{
    std::cerr << "tarvel-clap-compare: " << message << std::endl;
    std::exit(1);
}

// Opens the module and creates the first plug-in it describes; any failure ends the program, so
// callers get both pointers set. The short pump serves callbacks the plug-in asked for while
// starting, before anyone reads its parameters.
Plugin load(const std::string& path)
{
    Plugin plugin;
    std::string error;
    plugin.library = ClapLibrary::open(path, error);
    if (plugin.library == nullptr)
        fail(error);
    const auto* descriptor = plugin.library->descriptor(0);
    if (descriptor == nullptr)
        fail(path + " describes no plug-in");
    plugin.instance = ClapInstance::create(*plugin.library, descriptor->id, error);
    if (plugin.instance == nullptr)
        fail(error);
    plugin.instance->pumpFor(std::chrono::milliseconds(50));
    return plugin;
}

// Shortest round-trip text: the same on both platforms, whatever their printf.
std::string number(double value)
{
    // The shortest form of a double takes at most 24 characters, so 64 leave room. to_chars writes
    // no terminator, which is why the string is built from a pointer range.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, result.ptr);
}

std::string hexId(clap_id id)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08x", static_cast<unsigned>(id));
    return text;
}

// Sorting by id makes the text of describe and describeValues, and the value pattern of saveState,
// independent of the order in which a build lists its parameters.
std::vector<ParamInfo> sortedParams(const ClapInstance& instance)
{
    auto params = instance.params();
    std::sort(params.begin(), params.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return params;
}

std::string readFile(const std::string& path)
{
    // Binary mode keeps Windows from translating line ends, so a file made on one platform
    // compares byte for byte on the other.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // One check covers both steps: if the file could not be opened, the write fails too and ends
    // up here.
    if (!out)
        fail("cannot write " + path);
}

// One tab-separated line per descriptor field, then one per parameter in id order.
// same-description compares the whole text, so a change to this format makes existing reference
// files differ.
std::string describe(const Plugin& plugin)
{
    std::ostringstream text;
    const auto* d = plugin.library->descriptor(0);
    text << "plugins\t" << plugin.library->pluginCount() << "\nid\t" << d->id << "\nname\t" << d->name << "\nvendor\t"
         << d->vendor << "\nversion\t" << d->version << "\ndescription\t" << d->description << "\nfeatures";
    // The feature list ends with a null pointer; a plug-in without a list gets a line with the
    // label alone.
    for (auto* feature = d->features; feature != nullptr && *feature != nullptr; ++feature)
        text << '\t' << *feature;
    text << '\n';
    const auto& instance = *plugin.instance;
    for (const auto& p : sortedParams(instance))
        text << hexId(p.id) << '\t' << p.name << '\t' << number(p.minValue) << '\t' << number(p.maxValue) << '\t'
             << number(p.defaultValue) << '\t' << p.flags << '\n';
    return text.str();
}

std::string describeValues(const ClapInstance& instance)
{
    std::ostringstream text;
    // A parameter whose value cannot be read is written as nan instead of being left out, so it
    // still has its line in the comparison.
    for (const auto& p : sortedParams(instance))
        text << hexId(p.id) << '\t' << number(instance.value(p.id).value_or(NAN)) << '\t' << p.name << '\n';
    return text.str();
}

clap_id paramNamed(const ClapInstance& instance, const char* name)
{
    // findParam also accepts names that differ in case or outer blanks, and ids. A missing
    // parameter ends the program, as the render would otherwise run with the wrong settings.
    const auto param = instance.findParam(name);
    if (!param)
        fail(std::string("no parameter \"") + name + "\"");
    return param->id;
}

// Deterministic stereo input: a chord of sines and a short burst every 0.25 s.
float inputSample(uint32_t channel, uint64_t frame)
{
    // Time comes from the absolute frame and not from a running phase, so the signal has no jump
    // where blocks meet.
    const double t = static_cast<double>(frame) / renderRate;
    const double twoPi = 6.283185307179586;
    double x = 0.3 * std::sin(twoPi * (channel == 0 ? 220.0 : 330.0) * t) + 0.1 * std::sin(twoPi * 1250.0 * t);
    // 12000 frames are 0.25 s and 480 are 10 ms. The burst fades linearly from 0.4 and changes
    // sign every 7 frames: at frame 12240 sinceBurst is 240, the level 0.2, and the sign positive
    // because 12240 / 7 = 1748 is even.
    const uint64_t sinceBurst = frame % 12000;
    if (sinceBurst < 480)
        x += 0.4 * (1.0 - static_cast<double>(sinceBurst) / 480.0) * (((frame / 7) % 2 == 0) ? 1.0 : -1.0);
    return static_cast<float>(x);
}

// Interleaved output of the fixed render.
std::vector<float> render(const std::string& module)
{
    auto plugin = load(module);
    auto& instance = *plugin.instance;
    // Each parameter is first set to its default, then two are set again. All changes carry time 0
    // and the event list keeps equal times in order, so the later settings reach the plug-in last.
    std::vector<ParamChange> settings;
    for (const auto& p : instance.params())
        settings.push_back({p.id, p.defaultValue, 0});
    settings.push_back({paramNamed(instance, "Global Mode"), 1.0, 0});
    settings.push_back({paramNamed(instance, "Noise"), 0.0, 0});
    // Settings go in before activation, and the pump gives the plug-in main-thread time to take
    // them up before the first block.
    instance.flush(settings);
    instance.pumpFor(std::chrono::milliseconds(50));

    if (!instance.activate(renderRate, 1, renderBlock) || !instance.startProcessing())
        fail("the plug-in does not start processing");
    std::vector<float> in[channelCount], out[channelCount];
    for (uint32_t c = 0; c < channelCount; ++c) {
        in[c].resize(renderBlock);
        out[c].resize(renderBlock);
    }
    const float* inputs[channelCount] = {in[0].data(), in[1].data()};
    float* outputs[channelCount] = {out[0].data(), out[1].data()};

    std::vector<float> result;
    result.reserve(static_cast<size_t>(renderBlock) * renderBlocks * channelCount);
    uint64_t frame = 0;
    for (uint32_t block = 0; block < renderBlocks; ++block) {
        for (uint32_t c = 0; c < channelCount; ++c)
            for (uint32_t i = 0; i < renderBlock; ++i)
                in[c][i] = inputSample(c, frame + i);
        if (instance.process(inputs, channelCount, outputs, channelCount, renderBlock) == CLAP_PROCESS_ERROR)
            fail("process reported an error");
        // Sample c of frame i lands at index i * channelCount + c of its block; compareRender
        // relies on this layout to turn an index back into frame and channel.
        for (uint32_t i = 0; i < renderBlock; ++i)
            for (uint32_t c = 0; c < channelCount; ++c)
                result.push_back(out[c][i]);
        frame += renderBlock;
    }
    return result;
}

int compareRender(const std::string& module, const std::string& referencePath, double tolerance)
{
    const auto output = render(module);
    const auto bytes = readFile(referencePath);
    // A size mismatch must stop here: the copy below takes its length from the file and its room
    // from the render.
    if (bytes.size() != output.size() * sizeof(float))
        fail(referencePath + " holds " + std::to_string(bytes.size() / sizeof(float)) + " samples, this render "
             + std::to_string(output.size()));
    std::vector<float> reference(output.size());
    std::memcpy(reference.data(), bytes.data(), bytes.size());

    double largest = 0.0, peak = 0.0;
    size_t largestAt = 0;
    long firstOver = -1;
    for (size_t i = 0; i < output.size(); ++i) {
        const double difference = std::fabs(static_cast<double>(output[i]) - reference[i]);
        peak = std::max(peak, std::fabs(static_cast<double>(reference[i])));
        // The test is a negated <= because comparisons with NaN are false: a NaN sample counts as
        // over the tolerance, where a plain > would let it pass.
        if (!(difference <= tolerance) && firstOver < 0)
            firstOver = static_cast<long>(i);
        if (!(difference <= largest)) {
            largest = difference;
            largestAt = i;
        }
    }
    // The index is split by the interleaving: 1001 is frame 500, channel 1.
    std::cout << "largest difference " << largest << " at frame " << largestAt / channelCount << " channel "
              << largestAt % channelCount << " (reference peak " << peak << ", tolerance " << tolerance << ")\n";
    // Two silent renders would agree perfectly, so a reference that stays below 0.001 fails even
    // when no sample differs.
    if (peak < 1e-3)
        fail("the reference render is silent");
    if (firstOver >= 0) {
        std::cout << "first difference over the tolerance at frame " << firstOver / static_cast<long>(channelCount)
                  << ": " << output[static_cast<size_t>(firstOver)] << " against "
                  << reference[static_cast<size_t>(firstOver)] << "\n";
        return 1;
    }
    return 0;
}

void saveState(const std::string& module, const std::string& statePath, const std::string& valuesPath)
{
    auto plugin = load(module);
    auto& instance = *plugin.instance;
    // A value pattern away from every default, spread over each range.
    std::vector<ParamChange> changes;
    int k = 0;
    for (const auto& p : sortedParams(instance)) {
        // The step of 0.618 spreads neighbouring parameters: the fractions run 0.137, 0.755, 0.373
        // and so on. With a range of -10 to 10, 0.755 gives -10 + 0.755 * 20 = 5.1.
        const double fraction = std::fmod(0.137 + 0.618 * k++, 1.0);
        changes.push_back({p.id, p.minValue + fraction * (p.maxValue - p.minValue), 0});
    }
    instance.flush(changes);
    // Queued changes reach the patcher, and so its state, with the next blocks.
    if (!instance.activate(renderRate, 1, renderBlock) || !instance.startProcessing())
        fail("the plug-in does not start processing");
    std::vector<float> silence(renderBlock, 0.0f);
    const float* inputs[channelCount] = {silence.data(), silence.data()};
    std::vector<float> out[channelCount] = {std::vector<float>(renderBlock), std::vector<float>(renderBlock)};
    float* outputs[channelCount] = {out[0].data(), out[1].data()};
    for (int block = 0; block < 4; ++block)
        instance.process(inputs, channelCount, outputs, channelCount, renderBlock);
    // Processing stops before the state is saved, and the pump then gives the plug-in main-thread
    // time to pass on what the blocks brought in.
    instance.stopProcessing();
    instance.pumpFor(std::chrono::milliseconds(100));
    const auto blob = instance.saveState();
    if (!blob || blob->empty())
        fail("the plug-in saved no state");
    writeFile(statePath, blob->data(), blob->size());
    // The values are read back from the plug-in instead of taken from the changes sent, so
    // whatever it rounded or limited is already in the file that loadState compares with.
    const auto values = describeValues(instance);
    writeFile(valuesPath, values.data(), values.size());
}

// The state goes into a fresh instance that has not been activated, and its values must then match
// the saved text character for character. A state the plug-in refuses ends the program; differing
// values return 1 with both lists printed.
int loadState(const std::string& module, const std::string& statePath, const std::string& valuesPath)
{
    auto plugin = load(module);
    auto& instance = *plugin.instance;
    const auto bytes = readFile(statePath);
    if (!instance.loadState(std::vector<uint8_t>(bytes.begin(), bytes.end())))
        fail("the plug-in refused the state in " + statePath);
    instance.pumpFor(std::chrono::milliseconds(100));
    const auto expected = readFile(valuesPath);
    const auto actual = describeValues(instance);
    if (actual == expected)
        return 0;
    std::cout << "values after loading " << statePath << ":\n" << actual << "expected:\n" << expected;
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto command = args.empty() ? std::string() : args[0];
    if (command == "describe" && args.size() == 3) {
        // The loaded plug-in is a temporary that lasts until describe has returned; the text is a
        // string of its own and outlives it.
        const auto text = describe(load(args[1]));
        writeFile(args[2], text.data(), text.size());
        return 0;
    }
    if (command == "same-description" && args.size() == 3) {
        const auto text = describe(load(args[1]));
        const auto reference = readFile(args[2]);
        if (text == reference)
            return 0;
        std::cout << "this build:\n" << text << "reference:\n" << reference;
        return 1;
    }
    if (command == "render" && args.size() == 3) {
        const auto output = render(args[1]);
        // The samples are written as raw floats with no header, the form compareRender expects.
        writeFile(args[2], output.data(), output.size() * sizeof(float));
        return 0;
    }
    if (command == "same-render" && args.size() == 4)
        return compareRender(args[1], args[2], std::stod(args[3]));
    if (command == "save-state" && args.size() == 4) {
        saveState(args[1], args[2], args[3]);
        return 0;
    }
    if (command == "load-state" && args.size() == 4)
        return loadState(args[1], args[2], args[3]);
    if (command == "create" && args.size() == 2) {
        // The result is not kept, so the instance and then the library are destroyed at the end of
        // this statement. That is the whole test.
        load(args[1]);
        return 0;
    }
#if defined(_WIN32)
    if (command == "open-editor" && args.size() == 3) {
        auto plugin = load(args[1]);
        const auto failure = ClapCompare::showEditorAndCapture(*plugin.instance, args[2]);
        if (!failure.empty())
            fail(failure);
        return 0;
    }
#endif
    std::cerr << "usage: tarvel-clap-compare describe|same-description|render|same-render|save-state|load-state|create|open-editor"
                 " <module.clap> ...\n";
    // Code 2 sets a wrong command line apart from a failed check, which gives 1.
    return 2;
}
