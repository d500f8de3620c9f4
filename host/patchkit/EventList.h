// Time-ordered arrays of events and MIDI records. An insertion goes after
// every entry of equal or earlier time, so equal times keep their order of
// arrival whatever their kind. Room for 256 entries is reserved up front;
// growing beyond that is the only allocation.
#pragma once

#include "Events.h"

#include <algorithm>
#include <vector>

namespace Patchkit {

template <typename T, typename TimeOf>
class TimeOrderedList {
public:
    TimeOrderedList() { items.reserve(256); }

    // Inserts after all entries with a time <= the new one's, but never before
    // position `notBefore` (the entry being delivered stays where it is).
    // Returns the position of the new entry.
    size_t insert(T item, size_t notBefore = 0)
    {
        const MillisecondTime t = TimeOf{}(item);
        auto it = std::upper_bound(items.begin(), items.end(), t,
                                   [](MillisecondTime value, const T& e) { return value < TimeOf{}(e); });
        size_t pos = static_cast<size_t>(it - items.begin());
        if (pos < notBefore)
            pos = notBefore;
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(pos), std::move(item));
        return pos;
    }

    size_t size() const noexcept { return items.size(); }
    bool empty() const noexcept { return items.empty(); }
    T& operator[](size_t i) noexcept { return items[i]; }
    const T& operator[](size_t i) const noexcept { return items[i]; }
    void clear() noexcept { items.clear(); }
    auto begin() noexcept { return items.begin(); }
    auto end() noexcept { return items.end(); }
    auto begin() const noexcept { return items.begin(); }
    auto end() const noexcept { return items.end(); }
    void erase(size_t first, size_t last) { items.erase(items.begin() + static_cast<std::ptrdiff_t>(first), items.begin() + static_cast<std::ptrdiff_t>(last)); }
    std::vector<T>& storage() noexcept { return items; }

private:
    std::vector<T> items;
};

struct EventTimeOf {
    MillisecondTime operator()(const EventVariant& e) const noexcept { return eventTime(e); }
};
struct MidiTimeOf {
    MillisecondTime operator()(const MidiRecord& r) const noexcept { return r.time; }
};

using EventList = TimeOrderedList<EventVariant, EventTimeOf>;
// The incoming and outgoing MIDI of one block, kept sorted by time.
using MidiEventList = TimeOrderedList<MidiRecord, MidiTimeOf>;

} // namespace Patchkit
