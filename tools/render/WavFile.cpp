/*
 * Converts between the interleaved frames of libsndfile and separate left and right buffers. Each
 * class holds one library handle and one scratch buffer that is resized to the block at hand. open
 * has to succeed before read or write, as neither checks the handle.
 */
#include "WavFile.h"

#include <algorithm>

namespace TarvelRender {

bool WavReader::open(const std::string& path, std::string& error)
{
    file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        error = "cannot read " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        error = path + " has no audio channels";
        return false;
    }
    return true;
}

WavReader::~WavReader()
{
    if (file != nullptr)
        sf_close(file);
}

uint32_t WavReader::read(float* left, float* right, uint32_t frames)
{
    // libsndfile delivers every channel of a frame, so the buffer follows the file: 512 frames of
    // six channels need 3072 floats.
    interleaved.resize(static_cast<size_t>(frames) * static_cast<size_t>(info.channels));
    const sf_count_t got = sf_readf_float(file, interleaved.data(), frames);
    // A negative count is treated as the end of the file.
    const auto n = static_cast<uint32_t>(std::max<sf_count_t>(got, 0));
    const int step = info.channels;
    for (uint32_t i = 0; i < n; ++i) {
        left[i] = interleaved[static_cast<size_t>(i) * step];
        right[i] = interleaved[static_cast<size_t>(i) * step + (step > 1 ? 1 : 0)];
    }
    return n;
}

bool WavWriter::open(const std::string& path, int sampleRate, std::string& error)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    // The peak chunk carries the time of writing: without it, the same render gives the same bytes.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    return true;
}

WavWriter::~WavWriter()
{
    close();
}

bool WavWriter::write(const float* left, const float* right, uint32_t frames)
{
    interleaved.resize(static_cast<size_t>(frames) * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        interleaved[2 * static_cast<size_t>(i)] = left[i];
        interleaved[2 * static_cast<size_t>(i) + 1] = right[i];
    }
    // A short write counts as a failure.
    return sf_writef_float(file, interleaved.data(), frames) == static_cast<sf_count_t>(frames);
}

// Clearing the handle lets the destructor call this again after an explicit close. Call it
// yourself to learn whether finishing the file worked, since the destructor drops the result.
bool WavWriter::close()
{
    if (file == nullptr)
        return true;
    const bool ok = sf_close(file) == 0;
    file = nullptr;
    return ok;
}

} // namespace TarvelRender
