// Time-ordered arrays of events and MIDI records. An insertion goes after
// every entry of equal or earlier time, so equal times keep their order of
// arrival whatever their kind. Room for 256 entries is reserved up front (more
// with reserve); growing beyond the room is the only allocation. Taking
// entries off the front costs nothing per entry left (they are skipped, and
// the array is closed up only once most of it is skipped), so a list read in
// many small steps stays linear in its length.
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
        // Entries mostly arrive in time order: check the end first.
        size_t pos = size();
        if (pos > 0 && t < TimeOf{}(items.back())) {
            auto it = std::upper_bound(begin(), end(), t, [](MillisecondTime value, const T& e) { return value < TimeOf{}(e); });
            pos = static_cast<size_t>(it - begin());
        }
        if (pos < notBefore)
            pos = notBefore;
        if (items.size() == items.capacity())
            compact(); // reuse the room of the taken entries before growing
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(first + pos), std::move(item));
        return pos;
    }

    size_t size() const noexcept { return items.size() - first; }
    bool empty() const noexcept { return size() == 0; }
    T& operator[](size_t i) noexcept { return items[first + i]; }
    const T& operator[](size_t i) const noexcept { return items[first + i]; }
    void clear() noexcept
    {
        items.clear();
        first = 0;
    }
    auto begin() noexcept { return items.begin() + static_cast<std::ptrdiff_t>(first); }
    auto end() noexcept { return items.end(); }
    auto begin() const noexcept { return items.begin() + static_cast<std::ptrdiff_t>(first); }
    auto end() const noexcept { return items.end(); }
    void erase(size_t from, size_t to)
    {
        if (from == 0) {
            first += to;
            if (first == items.size())
                clear();
            else if (first > 256 && first * 2 > items.size())
                compact();
            return;
        }
        items.erase(begin() + static_cast<std::ptrdiff_t>(from), begin() + static_cast<std::ptrdiff_t>(to));
    }
    void reserve(size_t count) { items.reserve(count); }
    // The entries as a plain array (index 0 is the first entry).
    std::vector<T>& storage()
    {
        compact();
        return items;
    }

private:
    void compact()
    {
        if (first == 0)
            return;
        items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(first));
        first = 0;
    }

    std::vector<T> items;
    size_t first = 0; // entries before it are taken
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
