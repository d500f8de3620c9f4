// Offline rendering of one patcher over a run of blocks with the recording
// engine: before each block the engine clock is set to the block start, the
// caller's hook may deliver events at that time, then the clocks due by the
// block's end are delivered and the patcher processes the block.
#pragma once

#include "Signals.h"
#include "TestEngine.h"

#include "host/patchkit/PatcherBase.h"

#include <functional>
#include <vector>

namespace TarvelTest {

struct RenderSetup {
    double sampleRate = 48000.0;
    Index blockSize = 64;
};

// Installs the engine on a stand-alone patcher and prepares it.
inline void installAndPrepare(PatcherBase& patcher, TestEngine& engine, const RenderSetup& setup)
{
    patcher.setEngineAndPatcher(&engine, nullptr);
    patcher.initialize();
    patcher.prepare(setup.sampleRate, setup.blockSize, false);
}

class Renderer {
public:
    // Called at each block start with the block's first sample index (the
    // engine clock already shows the block start).
    using BlockHook = std::function<void(SampleIndex firstSample)>;

    Renderer(PatcherBase& patcher, TestEngine& engine, RenderSetup setup) : patcher(patcher), engine(engine), setup(setup) {}

    double blockMs(Index frames) const { return static_cast<double>(frames) * 1000.0 / setup.sampleRate; }
    double timeOf(SampleIndex sample) const { return static_cast<double>(sample) * 1000.0 / setup.sampleRate; }
    SampleIndex position() const { return rendered; }

    // Renders `frames` samples; inputs shorter than that read zeros. Returns one vector per output.
    std::vector<SignalVector> render(const std::vector<SignalVector>& inputs, Index numOutputs, Index frames,
                                     const BlockHook& hook = {})
    {
        std::vector<SignalVector> outputs(numOutputs, SignalVector(frames, 0.0));
        std::vector<SignalVector> inBlocks(inputs.size(), SignalVector(setup.blockSize, 0.0));
        std::vector<SignalVector> outBlocks(numOutputs, SignalVector(setup.blockSize, 0.0));
        std::vector<const double*> inPtrs(inputs.size());
        std::vector<double*> outPtrs(numOutputs);
        for (Index start = 0; start < frames; start += setup.blockSize) {
            const Index n = frames - start < setup.blockSize ? frames - start : setup.blockSize;
            engine.setTime(timeOf(rendered));
            if (hook)
                hook(rendered);
            engine.deliverClocksUpTo(engine.now + blockMs(n));
            for (size_t c = 0; c < inputs.size(); ++c) {
                for (Index i = 0; i < n; ++i)
                    inBlocks[c][i] = start + i < inputs[c].size() ? inputs[c][start + i] : 0.0;
                inPtrs[c] = inBlocks[c].data();
            }
            for (Index c = 0; c < numOutputs; ++c)
                outPtrs[c] = outBlocks[c].data();
            patcher.process(inPtrs.data(), inPtrs.size(), outPtrs.data(), numOutputs, n);
            for (Index c = 0; c < numOutputs; ++c)
                for (Index i = 0; i < n; ++i)
                    outputs[c][start + i] = outBlocks[c][i];
            rendered += n;
        }
        engine.setTime(timeOf(rendered));
        return outputs;
    }

private:
    PatcherBase& patcher;
    TestEngine& engine;
    RenderSetup setup;
    SampleIndex rendered = 0;
};

} // namespace TarvelTest
