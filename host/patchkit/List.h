// A growable list of numbers with the kit's growth rule: capacity after
// growing to hold k values is (k & ~7) + 8. Memory through the platform
// allocator. Lists are used in message handlers, never per sample.
#pragma once

#include "Platform.h"
#include "Types.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace Patchkit {

template <typename T>
class listbase {
public:
    listbase() = default;
    listbase(std::initializer_list<T> values) { for (T v : values) push(v); }
    listbase(const listbase& other) { assign(other); }
    listbase(listbase&& other) noexcept { swap(other); }
    listbase& operator=(const listbase& other) { assign(other); return *this; }
    listbase& operator=(listbase&& other) noexcept { if (this != &other) { clear(); freeStorage(); swap(other); } return *this; }
    ~listbase() { freeStorage(); }

    UInt length() const noexcept { return count; }
    UInt size() const noexcept { return count; }
    UInt allocated() const noexcept { return capacity; }
    bool empty() const noexcept { return count == 0; }
    const T* data() const noexcept { return storage; }
    T* data() noexcept { return storage; }

    // Bounded read: an index at or past the count yields the spare value (0)
    // and reports "list index out of range" once.
    T& operator[](UInt i) noexcept
    {
        if (i >= count) {
            spare = T{};
            if (!platform().listIndexErrorReported) {
                platform().listIndexErrorReported = true;
                platform().error("list index out of range");
            }
            return spare;
        }
        return storage[i];
    }
    T operator[](UInt i) const noexcept { return const_cast<listbase&>(*this)[i]; }

    void push(T value)
    {
        if (count + 1 > capacity)
            grow(((count + 1) & ~UInt(7)) + 8);
        storage[count++] = value;
    }

    // Target takes the source's count and values; assigning to itself does nothing.
    void assign(const listbase& other)
    {
        if (&other == this)
            return;
        if (other.count > capacity) {
            const UInt newCapacity = (other.count & ~UInt(7)) + 8;
            T* fresh = static_cast<T*>(platform().allocate(newCapacity * sizeof(T)));
            freeStorage();
            storage = fresh;
            capacity = newCapacity;
        }
        if (other.count > 0)
            platform().copy(storage, other.storage, other.count * sizeof(T));
        count = other.count;
    }

    // Grows the storage so that it can hold at least n values.
    void reserve(UInt n)
    {
        if (n > capacity)
            grow((n & ~UInt(7)) + 8);
    }

    void clear() noexcept { count = 0; }
    void setLength(UInt n) { reserve(n); for (UInt i = count; i < n; ++i) storage[i] = T{}; count = n; }

    // Removes the first min(3, count) values and returns them as a new list.
    listbase popSegment()
    {
        listbase segment;
        const UInt n = count < 3 ? count : 3;
        for (UInt i = 0; i < n; ++i)
            segment.push(storage[i]);
        for (UInt i = n; i < count; ++i)
            storage[i - n] = storage[i];
        count -= n;
        return segment;
    }

    void swap(listbase& other) noexcept
    {
        std::swap(count, other.count);
        std::swap(storage, other.storage);
        std::swap(capacity, other.capacity);
    }

private:
    void grow(UInt newCapacity)
    {
        T* fresh = static_cast<T*>(platform().allocate(newCapacity * sizeof(T)));
        if (count > 0)
            platform().copy(fresh, storage, count * sizeof(T));
        freeStorage();
        storage = fresh;
        capacity = newCapacity;
    }
    void freeStorage() noexcept
    {
        if (storage != nullptr)
            platform().free(storage);
        storage = nullptr;
        capacity = 0;
    }

    UInt count = 0;
    T* storage = nullptr;
    UInt capacity = 0;
    T spare{};
};

using list = listbase<double>;
using wordlist = listbase<uint64_t>;

template <typename T>
inline void copyList(listbase<T>& target, const listbase<T>& source) { target.assign(source); }
template <typename T>
inline void assignList(listbase<T>& target, const listbase<T>& source) { target.assign(source); }
inline void pushToList(list& l, double value) { l.push(value); }
inline list popSegment(list& l) { return l.popSegment(); }

// The list the pitch-to-frequency objects start from: equal temperament, twelve steps.
inline list defaultPitchList()
{
    return {12, 100, 0, 200, 0, 300, 0, 400, 0, 500, 0, 600, 0, 700, 0, 800, 0, 900, 0, 1000, 0, 1100, 0, 2, 1};
}

inline list makeSixValueList(double a, double b, double c, double d, double e, double f) { return {a, b, c, d, e, f}; }

// Sorts keys[first .. last] (both included) by value, moving companion's values alike:
// quicksort around the range's last key, the keys below it going left. Positions past
// either list's count read as 0 (the bounded read) and writes to them are lost. The
// smaller side is sorted by recursion and the larger by the loop, so the depth stays
// logarithmic; the sides are disjoint, so the order gives the same result.
inline void sortListsByKey(list& keys, list& companion, Int first, Int last)
{
    auto swapAt = [&](Int a, Int b) {
        const auto i = static_cast<UInt>(a), j = static_cast<UInt>(b);
        std::swap(keys[i], keys[j]);
        std::swap(companion[i], companion[j]);
    };
    if (first < 0)
        first = 0;
    while (first < last) {
        const double pivot = keys[static_cast<UInt>(last)];
        Int placed = first;
        for (Int j = first; j < last; ++j)
            if (keys[static_cast<UInt>(j)] < pivot)
                swapAt(placed++, j);
        swapAt(placed, last);
        if (placed - first < last - placed) {
            sortListsByKey(keys, companion, first, placed - 1);
            first = placed + 1;
        } else {
            sortListsByKey(keys, companion, placed + 1, last);
            last = placed - 1;
        }
    }
}

} // namespace Patchkit
