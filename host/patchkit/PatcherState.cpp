/*
 * Stores state as a tree of named, tagged values. PatcherState keeps its entries in a vector in
 * insertion order and finds them through a hash map from name to vector position, so the two must
 * grow together. Named calls go through holder or find to a ValueHolder, which checks or changes
 * the kind it carries. getSubState and getSubStateAt create what is missing, subState and
 * subStateAt throw, and findSubState returns nullptr. Sub-states sit behind shared pointers, so a
 * reference to one outlasts growth of the vector.
 */
#include "PatcherState.h"

#include <stdexcept>

namespace Patchkit {

namespace {
[[noreturn]] void throwMissingName()
{
    throw std::out_of_range("invalid unordered_map<K, T> key");
}
} // namespace

// --- ValueHolder -------------------------------------------------------------

ValueHolder::ValueHolder(MovableRecord1&& v) : value(std::move(v))
{
    v.bytes.clear();
}

// The record is plain words, so value(v) copies it and both sides briefly hold the same storage
// word; zeroing the source's leaves it with this holder.
ValueHolder::ValueHolder(MovableRecord2&& v) : value(v)
{
    v.storage = 0;
}

int ValueHolder::getType() const noexcept
{
    // A flag and an opaque word 2 share code 12, so callers that must tell them apart need kind().
    // A valueless holder (kind -1) falls to the default, as an empty one does.
    switch (kind()) {
    case Number: return TypeNumber;
    case Word1: return TypeWord1;
    case IndexValue: return TypeIndex;
    case Flag: return TypeFlagOrWord2;
    case Owned: return TypeOwned;
    case SubState: return TypeSubState;
    case Word2: return TypeFlagOrWord2;
    case SubStateList: return TypeSubStateList;
    case NumberList: return TypeNumberList;
    case Record1: return TypeRecord1;
    case Record2: return TypeRecord2;
    case Word3: return TypeWord3;
    case Text: return TypeText;
    default: return TypeNone;
    }
}

OwnedObject ValueHolder::takeOwnedObject()
{
    auto& owned = std::get<OwnedObject>(value);
    // The slot keeps its kind after the move, so a second take returns an empty object instead of
    // throwing.
    OwnedObject out{std::move(owned.object)};
    owned.object.reset();
    return out;
}

const PatcherState& ValueHolder::subState() const
{
    const auto& state = std::get<SharedPatcherState>(value);
    // A holder can carry the sub-state kind with a null pointer; that counts as the wrong kind
    // here, and findSubState gives nullptr for it.
    if (!state)
        throw std::bad_variant_access();
    return *state;
}

const SubStateMap& ValueHolder::subStateMap() const
{
    const auto& map = std::get<SharedSubStateMap>(value);
    if (!map)
        throw std::bad_variant_access();
    return *map;
}

const PatcherState* ValueHolder::findSubState() const noexcept
{
    const auto* state = std::get_if<SharedPatcherState>(&value);
    return state != nullptr ? state->get() : nullptr;
}

size_t ValueHolder::getSubStateMapSize() const noexcept
{
    const auto* map = std::get_if<SharedSubStateMap>(&value);
    return map != nullptr && *map ? (*map)->size() : 0;
}

PatcherState& ValueHolder::getSubState()
{
    auto* state = std::get_if<SharedPatcherState>(&value);
    if (state == nullptr || !*state) {
        value = std::make_shared<PatcherState>();
        // The assignment may have switched the variant to another alternative, so the pointer is
        // fetched again.
        state = std::get_if<SharedPatcherState>(&value);
    }
    return **state;
}

PatcherState& ValueHolder::getSubStateAt(uint64_t index)
{
    auto* map = std::get_if<SharedSubStateMap>(&value);
    if (map == nullptr || !*map) {
        value = std::make_shared<SubStateMap>();
        map = std::get_if<SharedSubStateMap>(&value);
    }
    // operator[] adds a null slot for a new index. It then gets an empty holder, which getSubState
    // turns into a sub-state: index 3 on an empty holder gives a list of size 1.
    auto& slot = (**map)[index];
    if (!slot)
        slot = std::make_shared<ValueHolder>();
    return slot->getSubState();
}

PatcherState& ValueHolder::subStateAt(uint64_t index)
{
    auto& map = std::get<SharedSubStateMap>(value);
    if (!map)
        throw std::bad_variant_access();
    auto found = map->find(index);
    if (found == map->end())
        throwMissingName();
    if (!found->second)
        found->second = std::make_shared<ValueHolder>();
    return found->second->getSubState();
}

// --- PatcherState ------------------------------------------------------------

size_t PatcherState::NameHash::operator()(const std::string& name) const noexcept
{
    if (name.empty())
        return 0;
    // Going through unsigned char keeps bytes above 127 positive whatever the sign of char, and
    // the 32-bit arithmetic wraps. "ab" gives 98 + 97 * 65599 = 6363201.
    auto h = static_cast<uint32_t>(static_cast<unsigned char>(name[0]));
    for (size_t i = 1; i < name.size(); ++i)
        h = static_cast<uint32_t>(static_cast<unsigned char>(name[i])) + h * 65599u;
    return h;
}

ValueHolder& PatcherState::holder(const std::string& name)
{
    auto found = lookup.find(name);
    if (found != lookup.end())
        return entries[found->second].second;
    // The size before the append is the new entry's position. The returned reference points into
    // the vector, so adding another name may invalidate it.
    lookup.emplace(name, entries.size());
    entries.emplace_back(name, ValueHolder());
    return entries.back().second;
}

void PatcherState::insert(const std::string& name, ValueHolder&& value)
{
    if (lookup.count(name) != 0)
        return;
    lookup.emplace(name, entries.size());
    entries.emplace_back(name, std::move(value));
}

const ValueHolder* PatcherState::find(const std::string& name) const noexcept
{
    auto found = lookup.find(name);
    return found != lookup.end() ? &entries[found->second].second : nullptr;
}

const PatcherState* PatcherState::findSubState(const std::string& name) const noexcept
{
    const ValueHolder* h = find(name);
    return h != nullptr ? h->findSubState() : nullptr;
}

const double* PatcherState::findNumber(const std::string& name) const noexcept
{
    const ValueHolder* h = find(name);
    return h != nullptr ? h->findNumber() : nullptr;
}

const PatcherState& PatcherState::subState(const std::string& name) const
{
    const ValueHolder* h = find(name);
    if (h == nullptr)
        throwMissingName();
    return h->subState();
}

PatcherState& PatcherState::getSubState(const std::string& name)
{
    return holder(name).getSubState();
}

PatcherState& PatcherState::subStateAt(const std::string& name, uint64_t index)
{
    auto found = lookup.find(name);
    if (found == lookup.end())
        throwMissingName();
    return entries[found->second].second.subStateAt(index);
}

PatcherState& PatcherState::getSubStateAt(const std::string& name, uint64_t index)
{
    return holder(name).getSubStateAt(index);
}

void PatcherState::add(const std::string& name, const std::string& text)
{
    insert(name, ValueHolder(text));
}

void PatcherState::add(const std::string& name, MovableRecord2&& v)
{
    // Building the ValueHolder already empties the source, so the check in insert would come too
    // late: a refused name must leave the caller's record intact. The other two moving overloads
    // test first for the same reason.
    if (lookup.count(name) == 0)
        insert(name, ValueHolder(std::move(v)));
}

void PatcherState::add(const std::string& name, MovableRecord1&& v)
{
    if (lookup.count(name) == 0)
        insert(name, ValueHolder(std::move(v)));
}

void PatcherState::add(const std::string& name, OwnedObject&& v)
{
    if (lookup.count(name) == 0)
        insert(name, ValueHolder(std::move(v)));
}

} // namespace Patchkit
