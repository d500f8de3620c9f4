// WAV reading and writing through libsndfile, as planar float channels.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

namespace TarvelRender {

// Streams a sound file block by block.
class WavReader {
public:
    bool open(const std::string& path, std::string& error);
    ~WavReader();
    int channels() const { return info.channels; }
    int sampleRate() const { return info.samplerate; }
    int64_t frames() const { return info.frames; }
    // Reads up to frames into left/right (a mono file feeds both; channels past two
    // are dropped). Returns the frames read, 0 at the end.
    uint32_t read(float* left, float* right, uint32_t frames);

private:
    SNDFILE* file = nullptr;
    SF_INFO info{};
    std::vector<float> interleaved;
};

// Writes a stereo 32-bit float WAV file.
class WavWriter {
public:
    bool open(const std::string& path, int sampleRate, std::string& error);
    ~WavWriter();
    bool write(const float* left, const float* right, uint32_t frames);
    bool close();

private:
    SNDFILE* file = nullptr;
    std::vector<float> interleaved;
};

} // namespace TarvelRender
