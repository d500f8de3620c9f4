// Parameter interfaces: how threads other than the engine's read and change
// parameters and receive the engine's outgoing events.
//
//   type 0  ParameterInterfaceAsyncImpl, single-producer queues
//   type 1  ParameterInterfaceAsyncImpl, multi-producer queues (several
//           threads may call setParameter at once)
//   type 2  ParameterInterfaceSync: handler called at once, no queues
//
// The engine keeps the implementation alive and calls its engine-side
// operations (moveQueuedEvents ... notifyEventsPending) on the thread that
// holds the engine (the audio thread inside process). Users hold a
// ParameterInterfaceHandle, whose destruction unregisters the interface.
#pragma once

#include "EventHandler.h"
#include "EventQueue.h"
#include "Events.h"

#include <atomic>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace Patchkit {

class Engine;

// The parameter layout plus the entry for ready-made events.
class ParameterEventInterface : public ParameterInterface {
public:
    virtual void scheduleEvent(const EventVariant& event) = 0;
};

// A parameter value shared between threads. A store publishes the write count
// raised before it (see ParameterInterfaceAsyncImpl::setParameter).
class AtomicShadowValue {
public:
    double load() const noexcept { return value.load(std::memory_order_acquire); }
    void store(double v) noexcept { value.store(v, std::memory_order_release); }
    // Stores v only while the value is still expected; false when another thread wrote meanwhile.
    bool replace(double expected, double v) noexcept
    {
        return value.compare_exchange_strong(expected, v, std::memory_order_acq_rel, std::memory_order_acquire);
    }

private:
    std::atomic<double> value{0.0};
};

// Engine-side operations every registered parameter interface offers.
class ParameterInterfaceBase : public ParameterEventInterface {
public:
    explicit ParameterInterfaceBase(Engine& owner, EventHandler* eventHandler) : engine(owner), handler(eventHandler) {}

    // Parameter layout, forwarded to the engine's patcher (value and setter are the interface's own).
    Index parameterCount() const override;
    std::string parameterName(Index index) const override;
    std::string parameterId(Index index) const override;
    void parameterInfo(Index index, ParameterInfo* info) const override;
    ParameterValue toNormalized(Index index, ParameterValue value) const override;
    ParameterValue fromNormalized(Index index, ParameterValue value) const override;
    ParameterValue constrainValue(Index index, ParameterValue value) const override;

    // Owner's thread: delivers the queued handler events.
    virtual void drainHandlerEvents() {}
    // Engine thread, after a patcher installation.
    virtual void refreshShadowValues() {}
    virtual void storePendingNotification(const ParameterEvent& cause, Index index, ParameterValue value) = 0;
    // A state sets the parameter: a notification still pending for it is older and must not follow.
    virtual void dropPendingNotification(Index /*index*/) {}
    // Engine thread, in a block that the interfaces left events for (or outside a run, by the
    // engine's holder): queued events into the engine's schedule, times raised to `now`.
    virtual void moveQueuedEvents(MillisecondTime /*now*/) {}
    virtual void flushPendingNotifications(MillisecondTime /*now*/) {}
    // Engine thread: the first time at which flushPendingNotifications has work to do.
    virtual MillisecondTime nextNotificationFlush() const noexcept { return std::numeric_limits<MillisecondTime>::infinity(); }
    virtual void pushHandlerEvent(const EventVariant& event) = 0;
    virtual void notifyEventsPending() {}
    // Engine thread: the handler wants list messages (copying a list allocates).
    bool takesListMessages() const noexcept { return handler != nullptr && handler->receivesListMessages(); }

    bool isActive() const noexcept { return active.load(std::memory_order_acquire); }
    void deactivate() noexcept { active.store(false, std::memory_order_release); }

protected:
    Engine& engine;
    EventHandler* handler;
    std::atomic<bool> active{true};
};

// Types 0 and 1: changes queued for the engine, shadow values readable at once,
// notifications coalesced to one per parameter every 15 ms of engine time.
class ParameterInterfaceAsyncImpl final : public ParameterInterfaceBase {
public:
    // Room for this many parameters; the shadow table never reallocates, so readers need no lock.
    static constexpr Index kCapacity = 256;
    static constexpr MillisecondTime kNotificationInterval = 15.0;
    // Changes and events that can wait for the engine without the queue allocating. Beyond it a
    // change made on the audio thread is folded into its parameter's latest value, which the
    // engine takes after the queued ones; other events from the audio thread are dropped.
    static constexpr size_t kEngineQueueCapacity = 8192;
    // Events that can wait for the handler's thread; beyond it further ones are dropped until it drains.
    static constexpr size_t kHandlerQueueCapacity = 4096;

    ParameterInterfaceAsyncImpl(Engine& engine, EventHandler* handler, bool multiProducer);

    // Any thread.
    ParameterValue parameterValue(Index index) const override;
    void setParameter(Index index, ParameterValue value, MillisecondTime time) override;
    void scheduleEvent(const EventVariant& event) override;

    void drainHandlerEvents() override;
    void refreshShadowValues() override;
    void storePendingNotification(const ParameterEvent& cause, Index index, ParameterValue value) override;
    void dropPendingNotification(Index index) override;
    void moveQueuedEvents(MillisecondTime now) override;
    void flushPendingNotifications(MillisecondTime now) override;
    MillisecondTime nextNotificationFlush() const noexcept override
    {
        return lastFlush >= 0.0 ? lastFlush + kNotificationInterval : -std::numeric_limits<MillisecondTime>::infinity();
    }
    void pushHandlerEvent(const EventVariant& event) override;
    void notifyEventsPending() override;

private:
    struct PendingNotification {
        Index index = INVALID_INDEX; // INVALID_INDEX: nothing pending
        MillisecondTime time = 0;
        ParameterValue value = 0;
        const void* source = nullptr;
    };

    void setShadow(Index index, ParameterValue value) noexcept;
    // A value written here that the engine has not taken yet, or one taken after
    // the event was produced: the event is older than the shadow and must not undo it.
    bool isOlderThanLocalWrite(const ParameterEvent& change) const noexcept;
    void countLocalWrite(Index index, ParameterValue value) noexcept;
    // Queues for the engine; see kEngineQueueCapacity for what happens when the room is taken.
    void enqueueForEngine(const EventVariant& event);
    void takeFoldedChanges(MillisecondTime now);
    // The handler, while it is told of a change, setting that same value again.
    bool isHandlerRestating(Index index, ParameterValue value) const noexcept;

    std::unique_ptr<EventQueue> toEngine;
    std::unique_ptr<EventQueue> toHandler;
    std::unique_ptr<AtomicShadowValue[]> shadows;
    // Per parameter: changes written through this interface, changes the engine
    // has taken, and the engine time at which it last took one.
    std::unique_ptr<std::atomic<uint32_t>[]> localWrites;
    // The latest value written through this interface, per parameter.
    std::unique_ptr<std::atomic<ParameterValue>[]> lastWritten;
    std::unique_ptr<std::atomic<uint32_t>[]> writesTaken;
    std::unique_ptr<std::atomic<MillisecondTime>[]> lastTakenAt;
    // Changes folded while the engine queue was full: the latest value and how many writes it stands for.
    std::unique_ptr<std::atomic<ParameterValue>[]> foldedValue;
    std::unique_ptr<std::atomic<uint32_t>[]> foldedWrites;
    std::atomic<bool> anyFolded{false};
    std::atomic<Index> shadowCount{0};
    // The parameter whose change the handler is being told of, and on which thread
    // (INVALID_INDEX outside drainHandlerEvents); the value is read on that thread only.
    std::atomic<Index> handlerIndex{INVALID_INDEX};
    std::atomic<std::thread::id> handlerThread{};
    ParameterValue handlerValue = 0;
    std::vector<PendingNotification> pending; // engine thread only
    MillisecondTime lastFlush = -1.0;         // engine thread only
    bool eventsPending = false;               // engine thread only
};

// Type 2: events go straight to the engine (or, from another thread, through
// the engine's inbound queue); handler events are delivered at once on the
// thread that produced them.
class ParameterInterfaceSync final : public ParameterInterfaceBase {
public:
    using ParameterInterfaceBase::ParameterInterfaceBase;

    ParameterValue parameterValue(Index index) const override;
    void setParameter(Index index, ParameterValue value, MillisecondTime time) override;
    void scheduleEvent(const EventVariant& event) override;

    void storePendingNotification(const ParameterEvent& cause, Index index, ParameterValue value) override;
    void pushHandlerEvent(const EventVariant& event) override;
};

// What users of the engine hold. Forwards to the shared implementation;
// destroying it unregisters the interface (its handler is called no more).
class ParameterInterfaceHandle final : public ParameterEventInterface {
public:
    ParameterInterfaceHandle(Engine& owner, std::shared_ptr<ParameterInterfaceBase> shared) : engine(owner), impl(std::move(shared)) {}
    ParameterInterfaceHandle(const ParameterInterfaceHandle&) = delete;
    ParameterInterfaceHandle& operator=(const ParameterInterfaceHandle&) = delete;
    ~ParameterInterfaceHandle() override;

    Index parameterCount() const override { return impl->parameterCount(); }
    std::string parameterName(Index i) const override { return impl->parameterName(i); }
    std::string parameterId(Index i) const override { return impl->parameterId(i); }
    void parameterInfo(Index i, ParameterInfo* info) const override { impl->parameterInfo(i, info); }
    ParameterValue parameterValue(Index i) const override { return impl->parameterValue(i); }
    void setParameter(Index i, ParameterValue v, MillisecondTime t) override { impl->setParameter(i, v, t); }
    ParameterValue toNormalized(Index i, ParameterValue v) const override { return impl->toNormalized(i, v); }
    ParameterValue fromNormalized(Index i, ParameterValue v) const override { return impl->fromNormalized(i, v); }
    ParameterValue constrainValue(Index i, ParameterValue v) const override { return impl->constrainValue(i, v); }
    void scheduleEvent(const EventVariant& event) override { impl->scheduleEvent(event); }

    // Owner's thread (the message thread): delivers the queued handler events.
    void drainHandlerEvents() { impl->drainHandlerEvents(); }

private:
    Engine& engine;
    std::shared_ptr<ParameterInterfaceBase> impl;
};

} // namespace Patchkit
