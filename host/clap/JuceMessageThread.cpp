#include "JuceMessageThread.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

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
// The living instances, newest first; a plain list head for the same reason.
JuceMessageThread* liveInstances = nullptr;

#if !JUCE_WINDOWS
bool exitHandlerRegistered = false;

// The list JUCE keeps of its DeletedAtShutdown objects is a function-local
// static, made when the first such object is: making one here makes it before
// the exit handler is registered, so that it is destroyed after the handler ran.
struct ShutdownListProbe final : juce::DeletedAtShutdown {
};
#endif

} // namespace

JuceMessageThread::JuceMessageThread(std::function<void()> closeAtExitFn) : closeAtExit(std::move(closeAtExitFn))
{
    if (instanceCount++ == 0) {
        juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
#if !JUCE_WINDOWS
        // Exit handlers run in reverse order of registration, so this one runs
        // before the destructors of JUCE's statics, which were registered as the
        // library was loaded. (Windows ends the other threads before a DLL's
        // statics go, so there JUCE's timer thread cannot race them.)
        if (!exitHandlerRegistered) {
            delete new ShutdownListProbe();
            exitHandlerRegistered = std::atexit(stopJuceThreadsAtExit) == 0;
        }
#endif
    }
    nextLive = liveInstances;
    liveInstances = this;
    // A host may hand out instances from a thread other than the one that made the
    // first; JUCE's checks must follow the thread that calls us now.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

JuceMessageThread::~JuceMessageThread()
{
    for (auto** link = &liveInstances; *link != nullptr; link = &(*link)->nextLive)
        if (*link == this) {
            *link = nextLive;
            break;
        }
    if (--instanceCount == 0) {
        dispatchPending();
        delete juceInitialiser;
        juceInitialiser = nullptr;
    }
}

// The process exits with instances alive. JUCE stays initialised for them (the
// audio thread may still be in process()), but its timer thread must not run on
// into the destruction of the static lock it takes: the editors go, then JUCE's
// DeletedAtShutdown objects, whose timer thread stops as it is deleted. The
// processors and the message manager stay. After the last instance (a module
// unloaded once its instances are gone) there is nothing to do.
void JuceMessageThread::stopJuceThreadsAtExit() noexcept
{
    if (instanceCount == 0 || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    for (auto* live = liveInstances; live != nullptr; live = live->nextLive)
        if (live->closeAtExit) {
            try {
                live->closeAtExit();
            } catch (...) {
            }
        }
    try {
        juce::DeletedAtShutdown::deleteAll();
    } catch (...) {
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
