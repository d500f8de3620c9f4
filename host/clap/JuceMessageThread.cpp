#include "JuceMessageThread.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace juce {
// Defined in JUCE's platform messaging code: runs what is pending on the
// system queue and returns false when nothing was pending.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace TarvelClap {
namespace {

// Main thread only: the host creates and destroys instances there.
int instanceCount = 0;
// Deliberately a plain pointer, not a static object: a host may exit (or be
// ended by Xlib's error handler) with an instance still alive, and a static
// destructor would then shut JUCE down under the living processor and editor.
// JUCE goes only with the last instance.
juce::ScopedJuceInitialiser_GUI* juceInitialiser = nullptr;
bool dispatching = false;

} // namespace

JuceMessageThread::JuceMessageThread()
{
    if (instanceCount++ == 0)
        juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    // A host may hand out instances from a thread other than the one that made the
    // first; JUCE's checks must follow the thread that calls us now.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

JuceMessageThread::~JuceMessageThread()
{
    if (--instanceCount == 0) {
        dispatchPending();
        delete juceInitialiser;
        juceInitialiser = nullptr;
    }
}

void JuceMessageThread::dispatchPending() noexcept
{
    if (dispatching || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    dispatching = true;
    // One call drains the whole message queue; a few rounds pick up messages
    // that the callbacks posted, without letting a chatty timer keep us here.
    for (int round = 0; round < 8; ++round) {
        bool ran = false;
        try {
            ran = juce::dispatchNextMessageOnSystemQueue(true);
        } catch (...) {
        }
        if (!ran)
            break;
    }
    dispatching = false;
}

} // namespace TarvelClap
