// Lock-free queues of events between threads, with room fixed when they are
// made.
//   SingleProducerEventQueue: one producer, one consumer (ReaderWriterQueue,
//     grows in blocks of at most 512).
//   MultiProducerEventQueue: any number of producers, one consumer
//     (ConcurrentQueue).
// tryEnqueue never allocates: it fails when the room is taken (a thread's
// first event into a multi-producer queue sets up its place there, once).
// enqueue grows the queue instead, so only threads that may allocate call it.
// tryEnqueueSerialized is for the one producer whose calls never overlap (the
// audio thread, or whichever thread holds the engine): its place is set up
// with the queue, so even its first event allocates nothing.
#pragma once

#include "Events.h"
#include "Platform.h"

#include <concurrentqueue.h>
#include <readerwriterqueue.h>

#include <cstddef>
#include <cstdlib>

namespace Patchkit {

// A queue's whole room backed when the queue is made (see allocateBacked): the audio thread
// filling a block of it for the first time takes no page fault.
struct BackedQueueTraits : moodycamel::ConcurrentQueueDefaultTraits {
    static void* malloc(size_t size) { return allocateBacked(size); }
    static void free(void* block) { freeBacked(block); }
};

// Blocks of 1024 events: the queue writes each block's bookkeeping when it is made, and a few
// large blocks have less of it than many small ones. A producer takes a whole block at a time,
// so a room of 8192 serves eight threads queueing at once (the engine's holder, the host's and
// the editor's threads are three). Each producer may hold up to 32 blocks (32768 events)
// before its index would have to grow. Automation filling a block takes no fault (see above).
struct EventQueueTraits : BackedQueueTraits {
    static const size_t BLOCK_SIZE = 1024;
    static const size_t IMPLICIT_INITIAL_INDEX_SIZE = 32;
    static const size_t EXPLICIT_INITIAL_INDEX_SIZE = 32;
};

class EventQueue {
public:
    virtual ~EventQueue() = default;
    // True when the event was stored; may allocate.
    virtual bool enqueue(const EventVariant& event) = 0;
    // True when the event was stored; never allocates.
    virtual bool tryEnqueue(const EventVariant& event) = 0;
    // The same for the serialized producer (see above).
    virtual bool tryEnqueueSerialized(const EventVariant& event) = 0;
    // True when an event was taken.
    virtual bool tryDequeue(EventVariant& out) = 0;
};

class SingleProducerEventQueue final : public EventQueue {
public:
    explicit SingleProducerEventQueue(size_t capacity = 255) : queue(capacity) {}
    bool enqueue(const EventVariant& event) override { return queue.enqueue(event); }
    bool tryEnqueue(const EventVariant& event) override { return queue.try_enqueue(event); }
    bool tryEnqueueSerialized(const EventVariant& event) override { return queue.try_enqueue(event); }
    bool tryDequeue(EventVariant& out) override { return queue.try_dequeue(out); }

private:
    moodycamel::ReaderWriterQueue<EventVariant, 512> queue;
};

class MultiProducerEventQueue final : public EventQueue {
public:
    explicit MultiProducerEventQueue(size_t capacity = 256) : queue(capacity), serialized(queue) {}
    bool enqueue(const EventVariant& event) override { return queue.enqueue(event); }
    bool tryEnqueue(const EventVariant& event) override { return queue.try_enqueue(event); }
    bool tryEnqueueSerialized(const EventVariant& event) override { return queue.try_enqueue(serialized, event); }
    bool tryDequeue(EventVariant& out) override { return queue.try_dequeue(out); }

private:
    moodycamel::ConcurrentQueue<EventVariant, EventQueueTraits> queue;
    moodycamel::ProducerToken serialized;
};

} // namespace Patchkit
