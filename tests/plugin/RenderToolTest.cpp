// tarvel-render as a user runs it: generate the phrase, stream it through the
// probe module block by block with settings and transport, save and load state;
// a mono plug-in.
#include "PluginTestSupport.h"

#ifdef TARVEL_RENDER

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Drives the render program through the shell and checks its exit code, its printed text and the
// files it leaves. The fixture first points HOME at a private folder; run() keeps its log there
// and the tests keep their WAV and state files in a subfolder, so the set-up must come before the
// first run(). Output files are read back with readWav() and compared with the input. The last
// test starts no program and checks the parameter lookup on a hand-made list.
struct Wav {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved
};

// Reads the whole file into memory. A file that cannot be opened gives rate 0, channels 0 and no
// samples, so the callers' checks of rate, channels or size fail instead of this helper.
Wav readWav(const fs::path& path)
{
    Wav wav;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return wav;
    wav.rate = info.samplerate;
    wav.channels = info.channels;
    wav.samples.resize(static_cast<size_t>(info.frames * info.channels));
    // Counts frames, not samples: one frame fills info.channels floats, which is why the buffer
    // above holds frames times channels.
    sf_readf_float(file, wav.samples.data(), info.frames);
    sf_close(file);
    return wav;
}

// Runs the tool through the shell and waits for it. The arguments are pasted in unchanged, so
// paths in them must already be quoted. Each call overwrites the log of the one before; `output`,
// if given, receives stdout and stderr together.
int run(const std::string& arguments, std::string* output = nullptr)
{
    // In this program's private home: tests may run in parallel.
    const fs::path log = fs::path(std::getenv("HOME")) / "render.log";
    const int status =
        std::system((std::string(TARVEL_RENDER) + " " + arguments + " > " + log.string() + " 2>&1").c_str());
    if (output != nullptr) {
        std::ifstream in(log);
        output->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The raw status is not the exit code. -1 stands for a command that did not exit normally, so
    // it can never pass for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class RenderTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come first: the next line reads HOME. The folder is made once per process, so tests
        // run in one process share `dir` and may find each other's files.
        PluginTests::isolateUserFolders();
        dir = fs::path(std::getenv("HOME")) / "render";
        fs::create_directories(dir);
    }
    // Single quotes keep a path with blanks one shell argument. This form is for run() only; code
    // that opens a file itself uses dir / name without quotes.
    std::string at(const char* name) const { return "'" + (dir / name).string() + "'"; }
    fs::path dir;
};

TEST_F(RenderTool, GeneratesTheGuitarPhraseAndRendersItThroughAPlugin)
{
    ASSERT_EQ(run("--generate-guitar " + at("in.wav") + " --rate 44100"), 0);
    const Wav in = readWav(dir / "in.wav");
    ASSERT_EQ(in.rate, 44100);
    ASSERT_EQ(in.channels, 2);
    // Samples are interleaved, so 2 * 44100 * 4 = 352800 of them are four seconds of stereo.
    EXPECT_GT(in.samples.size(), 2u * 44100 * 4) << "a few seconds";
    float peak = 0.0f;
    for (float s : in.samples)
        peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.1f);
    EXPECT_LT(peak, 1.0f);

    std::string printed;
    ASSERT_EQ(run("--plugin '" TARVEL_PROBE_CLAP "' --in " + at("in.wav") + " --out " + at("out.wav") +
                      " --block 100 --set Gain=1.5 --tempo 93 --playing --save-state " + at("state"),
                  &printed),
              0)
        << printed;
    const Wav out = readWav(dir / "out.wav");
    ASSERT_EQ(out.rate, 44100);
    ASSERT_EQ(out.samples.size(), in.samples.size());
    // The odd step visits both channels in turn: 0 is left, 97 right, 194 left. The tolerance of
    // 1e-6 is far below one 16-bit step (about 3e-5), so output rounded to 16 bits would fail.
    for (size_t i = 0; i < in.samples.size(); i += 97)
        ASSERT_NEAR(out.samples[i], 1.5f * in.samples[i], 1e-6) << "sample " << i;
    // No time of writing in the header: two renders of the same input are the same bytes.
    std::ifstream outFile(dir / "out.wav", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(outFile)), std::istreambuf_iterator<char>());
    // Only the bytes before the data chunk are searched, because audio bytes could spell the same
    // four letters by chance.
    const std::string header = bytes.substr(0, bytes.find("data"));
    EXPECT_EQ(header.find("PEAK"), std::string::npos);

    std::ifstream stateFile(dir / "state", std::ios::binary);
    const std::string state((std::istreambuf_iterator<char>(stateFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(state.find("gain=1.5"), std::string::npos) << state;
    EXPECT_NE(state.find("bpm=93.000 playing=1"), std::string::npos) << state;

    // The saved state comes back in a second run.
    ASSERT_EQ(run("--plugin '" TARVEL_PROBE_CLAP "' --in " + at("in.wav") + " --out " + at("again.wav") +
                  " --load-state " + at("state")),
              0);
    const Wav again = readWav(dir / "again.wav");
    ASSERT_EQ(again.samples.size(), in.samples.size());
    // This run has no --set, so the gain of 1.5 has to come from the state file. Index 1001 is the
    // right channel of frame 500.
    EXPECT_NEAR(again.samples[1001], 1.5f * in.samples[1001], 1e-6);
}

TEST_F(RenderTool, LongFilesShowAProgressLine)
{
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open((dir / "long.wav").c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    // 8000 * 30 = 240000 mono frames, the 30.0 s expected in the progress line; at --block 4000
    // that makes 60 blocks.
    const std::vector<float> silence(8000 * 30, 0.0f);
    sf_writef_float(file, silence.data(), static_cast<sf_count_t>(silence.size()));
    sf_close(file);

    std::string printed;
    ASSERT_EQ(run("--plugin '" TARVEL_PROBE_CLAP "' --in " + at("long.wav") + " --out " + at("long-out.wav") +
                      " --block 4000",
                  &printed),
              0)
        << printed;
    // The carriage return lets the tool redraw its progress on one line, and the log keeps it as a
    // plain character.
    EXPECT_NE(printed.find("\rRendering"), std::string::npos) << printed;
    EXPECT_NE(printed.find("100% (30.0 of 30.0 s)"), std::string::npos) << printed;
    const Wav out = readWav(dir / "long-out.wav");
    EXPECT_EQ(out.channels, 2) << "a mono file feeds both channels";
    EXPECT_EQ(out.samples.size(), 2u * silence.size());
}

TEST_F(RenderTool, AMonoPluginHearsTheLeftChannelAndFeedsBoth)
{
    // Debian's mono equaliser: one input and one output port of one channel each.
    const std::string mono = std::string(TARVEL_ZAM_CLAP_DIR) + "/ZamEQ2.clap";
    if (!PluginTests::fileExists(mono))
        GTEST_SKIP() << mono << " is missing: install Debian's zam-plugins";
    ASSERT_EQ(run("--generate-guitar " + at("in.wav")), 0);
    std::string printed;
    ASSERT_EQ(run("--plugin '" + mono + "' --in " + at("in.wav") + " --out " + at("mono.wav"), &printed), 0) << printed;
    const Wav out = readWav(dir / "mono.wav");
    ASSERT_EQ(out.channels, 2);
    double energy = 0.0;
    for (size_t i = 0; i + 1 < out.samples.size(); i += 2) {
        // Compared exactly, not within a tolerance: both channels must carry the same single
        // plug-in output.
        ASSERT_EQ(out.samples[i], out.samples[i + 1]) << "frame " << i / 2;
        energy += static_cast<double>(out.samples[i]) * out.samples[i];
    }
    // Silence would pass the comparison of the channels too, so the sum of squares shows that
    // sound arrived.
    EXPECT_GT(energy, 1.0) << "the phrase came through";
}

// Each case has one mistake in otherwise usable arguments, so the expected words point to that
// mistake. The tool must both exit with a code other than 0 and print them.
TEST_F(RenderTool, MistakesAreReportedNotRendered)
{
    ASSERT_EQ(run("--generate-guitar " + at("in.wav")), 0);
    const struct {
        const char* label;
        std::string arguments;
        // Only a part of the message, searched for anywhere in the printed text.
        const char* says;
    } cases[] = {
        {"unknown parameter",
         "--plugin '" TARVEL_PROBE_CLAP "' --in " + at("in.wav") + " --out " + at("x.wav") + " --set Loudness=3",
         "no parameter 'Loudness'"},
        {"not a number",
         "--plugin '" TARVEL_PROBE_CLAP "' --in " + at("in.wav") + " --out " + at("x.wav") + " --set Gain=loud",
         "is no number"},
        {"missing plug-in", "--plugin " + at("none.clap") + " --in " + at("in.wav") + " --out " + at("x.wav"),
         "cannot load"},
        {"missing input", "--plugin '" TARVEL_PROBE_CLAP "' --in " + at("none.wav") + " --out " + at("x.wav"),
         "cannot read"},
        {"refused state",
         "--plugin '" TARVEL_PROBE_CLAP "' --in " + at("in.wav") + " --out " + at("x.wav") + " --load-state " +
             at("in.wav"),
         "refused the state"},
        {"bad block", "--plugin '" TARVEL_PROBE_CLAP "' --in " + at("in.wav") + " --out " + at("x.wav") + " --block 0",
         "--block"},
        {"no output", "--plugin '" TARVEL_PROBE_CLAP "' --in " + at("in.wav"), "needs --plugin, --in and --out"},
    };
    for (const auto& c : cases) {
        std::string printed;
        EXPECT_NE(run(c.arguments, &printed), 0) << c.label;
        EXPECT_NE(printed.find(c.says), std::string::npos) << c.label << ": " << printed;
    }
}

// --set finds its parameter by exact name, then by name ignoring case and the
// blanks around it, then by id; a name wins over an id that reads the same.
TEST(RenderToolSettings, FindParametersByNameLooselyOrById)
{
    // The list is built to collide: the name "5" belongs to id 9 while id 5 is "Tone", and "Gain"
    // and "GAIN" differ only in case. So "5" finds 9 by name, "0x05" matches no name and finds id
    // 5, and "gain" takes the first loose match, 7.
    const std::vector<TarvelHost::ParamInfo> params = {
        {7, 0, "Gain"}, {32, 0, "Dry Mix"}, {5, 0, "Tone"}, {9, 0, "5"}, {40, 0, "GAIN"}};
    const struct {
        const char* key;
        clap_id found; // CLAP_INVALID_ID: none
    } cases[] = {
        {"Gain", 7},           {"GAIN", 40},         {"gain", 7},          {"  dry mix\t", 32},
        {"DRY MIX", 32},       {"dry  mix", CLAP_INVALID_ID}, {"Dry", CLAP_INVALID_ID}, {"5", 9},
        {"32", 32},            {"0x20", 32},         {"0x05", 5},          {"4294967296", CLAP_INVALID_ID},
        {"99", CLAP_INVALID_ID}, {"12abc", CLAP_INVALID_ID}, {"", CLAP_INVALID_ID}, {" ", CLAP_INVALID_ID},
    };
    for (const auto& c : cases) {
        const auto param = TarvelHost::ClapInstance::findParam(params, c.key);
        EXPECT_EQ(param ? param->id : CLAP_INVALID_ID, c.found) << "'" << c.key << "'";
    }
}

} // namespace

#endif
