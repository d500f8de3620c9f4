// Named buffers of 64-bit floats that a patcher owns (sine and lookup tables).
// Memory through the platform allocator. Allocation happens in initialize or
// prepare, never per block.
#pragma once

#include "Types.h"

#include <string>

namespace Patchkit {

// Channel-interleaved samples with a size in frames.
class Float64Buffer {
public:
    Float64Buffer() = default;
    Float64Buffer(const Float64Buffer&) = delete;
    Float64Buffer& operator=(const Float64Buffer&) = delete;
    ~Float64Buffer();

    // Resizes to frames x channels (zero-filled); true when the storage was (re)allocated.
    bool requestSize(Index frames, Index channels);
    void setSampleRate(SampleRate rate) noexcept { rate_ = rate; }

    double* data() noexcept { return samples; }
    const double* data() const noexcept { return samples; }
    Index frames() const noexcept { return frameCount; }
    Index channels() const noexcept { return channelCount; }
    SampleRate sampleRate() const noexcept { return rate_; }
    // Sample of a frame and channel; 0 outside the buffer.
    double sample(Index frame, Index channel = 0) const noexcept;

private:
    double* samples = nullptr;
    Index frameCount = 0;
    Index channelCount = 0;
    SampleRate rate_ = 0;
};

// A data reference: a name, a type ("buffer") and its buffer.
class DataRef {
public:
    DataRef() = default;
    DataRef(std::string name, std::string type) : name_(std::move(name)), type_(std::move(type)) {}

    void setName(std::string name) { name_ = std::move(name); }
    void setType(std::string type) { type_ = std::move(type); }
    const std::string& name() const noexcept { return name_; }
    const std::string& type() const noexcept { return type_; }
    void setIndex(Index index) noexcept { index_ = index; }
    Index index() const noexcept { return index_; }

    // True when the buffer was (re)allocated by the last request and still needs its contents.
    bool wantsFill() const noexcept { return needsFill; }
    bool requestSize(Index frames, Index channels);
    void markFilled() noexcept { needsFill = false; }

    Float64Buffer& buffer() noexcept { return storage; }
    const Float64Buffer& buffer() const noexcept { return storage; }

private:
    std::string name_;
    std::string type_;
    Index index_ = INVALID_INDEX;
    Float64Buffer storage;
    bool needsFill = false;
};

} // namespace Patchkit
