// Lock-free queues of events between threads.
//   SingleProducerEventQueue: one producer, one consumer (ReaderWriterQueue,
//     room for 255 events, grows in blocks of at most 512).
//   MultiProducerEventQueue: any number of producers, one consumer
//     (ConcurrentQueue, room for 256 events).
// enqueue only allocates when the queue has to grow.
#pragma once

#include "Events.h"

#include <concurrentqueue.h>
#include <readerwriterqueue.h>

namespace Patchkit {

class EventQueue {
public:
    virtual ~EventQueue() = default;
    // True when the event was stored.
    virtual bool enqueue(const EventVariant& event) = 0;
    // True when an event was taken.
    virtual bool tryDequeue(EventVariant& out) = 0;
};

class SingleProducerEventQueue final : public EventQueue {
public:
    bool enqueue(const EventVariant& event) override { return queue.enqueue(event); }
    bool tryDequeue(EventVariant& out) override { return queue.try_dequeue(out); }

private:
    moodycamel::ReaderWriterQueue<EventVariant, 512> queue{255};
};

class MultiProducerEventQueue final : public EventQueue {
public:
    bool enqueue(const EventVariant& event) override { return queue.enqueue(event); }
    bool tryDequeue(EventVariant& out) override { return queue.try_dequeue(out); }

private:
    moodycamel::ConcurrentQueue<EventVariant> queue{256};
};

} // namespace Patchkit
