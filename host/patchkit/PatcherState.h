// The tree in which a patcher's state travels: named values (numbers, texts,
// lists of numbers, sub-states, lists of sub-states and a few opaque kinds).
// A patcher's getState fills one, setState reads one, the engine queues one
// as a preset, and the host state is its JSON form (see PatcherStateJson.h).
//
// Errors: a missing name throws std::out_of_range ("invalid unordered_map<K, T>
// key"), a value of another kind throws std::bad_variant_access. Callers that
// read untrusted trees use the non-throwing find... functions.
//
// Not thread-safe; a state is built and read by one thread at a time, and
// sub-states are shared (reference-counted) between copied holders.
#pragma once

#include "List.h"
#include "Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace Patchkit {

class PatcherState;
class ValueHolder;

// Opaque kinds: carried through the tree unchanged, never written to JSON.
struct OpaqueWord1 { uint64_t word = 0; };
struct OpaqueWord2 { uint64_t word = 0; };
struct OpaqueWord3 { uint64_t word = 0; };
// An object owned by the tree: moved in on add, moved out (leaving the slot empty) on get.
struct OwnedObject { std::shared_ptr<void> object; };
// A record moved in; the source is left empty.
struct MovableRecord1 { std::vector<uint8_t> bytes; };
// A four-word record moved in; the source's storage word is cleared.
struct MovableRecord2 { uint64_t storage = 0; uint64_t words[3] = {0, 0, 0}; };

using SharedPatcherState = std::shared_ptr<PatcherState>;
// A list of sub-states: index -> holder, created on first access.
using SubStateMap = std::unordered_map<uint64_t, std::shared_ptr<ValueHolder>>;
using SharedSubStateMap = std::shared_ptr<SubStateMap>;

// Tagged value of one state entry. The alternative index is the kind:
// 0 none, 1 number, 2 opaque word 1, 3 index, 4 flag, 5 owned object,
// 6 sub-state, 7 opaque word 2, 8 list of sub-states, 9 list of numbers,
// 10 movable record 1, 11 movable record 2, 12 opaque word 3, 13 text.
class ValueHolder {
public:
    using Value = std::variant<std::monostate, double, OpaqueWord1, Index, bool, OwnedObject, SharedPatcherState, OpaqueWord2,
                               SharedSubStateMap, list, MovableRecord1, MovableRecord2, OpaqueWord3, std::string>;

    enum Kind : int32_t {
        None = 0, Number, Word1, IndexValue, Flag, Owned, SubState, Word2, SubStateList, NumberList, Record1, Record2, Word3, Text
    };
    // Type codes reported to the JSON writer.
    enum TypeCode : int {
        TypeNone = 0, TypeNumber = 1, TypeOwned = 2, TypeSubState = 3, TypeSubStateList = 4, TypeNumberList = 6,
        TypeRecord1 = 7, TypeRecord2 = 8, TypeWord3 = 9, TypeText = 10, TypeIndex = 11, TypeFlagOrWord2 = 12, TypeWord1 = 13
    };

    ValueHolder() = default;
    explicit ValueHolder(double v) : value(v) {}
    explicit ValueHolder(OpaqueWord1 v) : value(v) {}
    explicit ValueHolder(Index v) : value(v) {}
    explicit ValueHolder(bool v) : value(v) {}
    explicit ValueHolder(OwnedObject&& v) : value(std::move(v)) {}
    explicit ValueHolder(SharedPatcherState v) : value(std::move(v)) {}
    explicit ValueHolder(OpaqueWord2 v) : value(v) {}
    explicit ValueHolder(SharedSubStateMap v) : value(std::move(v)) {}
    explicit ValueHolder(const list& v) : value(v) {}
    explicit ValueHolder(MovableRecord1&& v);
    explicit ValueHolder(MovableRecord2&& v);
    explicit ValueHolder(OpaqueWord3 v) : value(v) {}
    explicit ValueHolder(std::string v) : value(std::move(v)) {}

    // -1 when valueless, else the kind.
    int32_t kind() const noexcept { return value.valueless_by_exception() ? -1 : static_cast<int32_t>(value.index()); }
    int getType() const noexcept;

    // Reads per kind; the wrong kind throws std::bad_variant_access.
    double number() const { return std::get<double>(value); }
    OpaqueWord1 word1() const { return std::get<OpaqueWord1>(value); }
    Index index() const { return std::get<Index>(value); }
    bool flag() const { return std::get<bool>(value); }
    OwnedObject takeOwnedObject();
    const PatcherState& subState() const;
    OpaqueWord2 word2() const { return std::get<OpaqueWord2>(value); }
    const SubStateMap& subStateMap() const;
    const list& numberList() const { return std::get<list>(value); }
    MovableRecord1& record1() { return std::get<MovableRecord1>(value); }
    MovableRecord2& record2() { return std::get<MovableRecord2>(value); }
    OpaqueWord3 word3() const { return std::get<OpaqueWord3>(value); }
    const std::string& text() const { return std::get<std::string>(value); }

    // Non-throwing reads: nullptr when the holder is of another kind.
    const double* findNumber() const noexcept { return std::get_if<double>(&value); }
    const std::string* findText() const noexcept { return std::get_if<std::string>(&value); }
    const PatcherState* findSubState() const noexcept;

    // Entries of a list of sub-states; 0 for any other kind.
    size_t getSubStateMapSize() const noexcept;

    // Get-or-make: any other kind is replaced by a new empty sub-state.
    PatcherState& getSubState();
    // Get-or-make: any other kind is replaced by a new empty list; the index is added when missing.
    PatcherState& getSubStateAt(uint64_t index);
    // Existing list and index required (std::bad_variant_access / std::out_of_range otherwise);
    // an empty slot gets a new holder, which then becomes a sub-state.
    PatcherState& subStateAt(uint64_t index);

    const Value& get() const noexcept { return value; }

private:
    Value value;
};

class PatcherState {
public:
    PatcherState() = default;
    PatcherState(const PatcherState&) = default;
    PatcherState(PatcherState&&) noexcept = default;
    PatcherState& operator=(const PatcherState&) = default;
    PatcherState& operator=(PatcherState&&) noexcept = default;

    // Read-only sub-state: std::out_of_range when missing, std::bad_variant_access when another kind.
    const PatcherState& subState(const std::string& name) const;
    // Adds the name when missing; a holder of any other kind is replaced by a new empty sub-state.
    PatcherState& getSubState(const std::string& name);
    PatcherState& subStateAt(const std::string& name, uint64_t index);
    PatcherState& getSubStateAt(const std::string& name, uint64_t index);

    bool isEmpty() const noexcept { return entries.empty(); }
    size_t size() const noexcept { return entries.size(); }
    bool containsValue(const std::string& name) const { return lookup.count(name) != 0; }

    // add: a name already present keeps its old value and the new one is dropped.
    void add(const std::string& name, const std::string& text);
    void add(const std::string& name, const char* text) { add(name, std::string(text != nullptr ? text : "")); }
    void add(const std::string& name, OpaqueWord3 v) { insert(name, ValueHolder(v)); }
    void add(const std::string& name, MovableRecord2&& v);
    void add(const std::string& name, MovableRecord1&& v);
    void add(const std::string& name, const list& numbers) { insert(name, ValueHolder(numbers)); }
    void add(const std::string& name, OpaqueWord2 v) { insert(name, ValueHolder(v)); }
    void add(const std::string& name, OwnedObject&& v);
    void add(const std::string& name, bool v) { insert(name, ValueHolder(v)); }
    void add(const std::string& name, Index v) { insert(name, ValueHolder(v)); }
    void add(const std::string& name, OpaqueWord1 v) { insert(name, ValueHolder(v)); }
    // Every other arithmetic type is stored as a number (double).
    template <typename T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, Index>, int> = 0>
    void add(const std::string& name, T v) { insert(name, ValueHolder(static_cast<double>(v))); }

    // get: a missing name is added empty and the read then fails with std::bad_variant_access,
    // as does a value of another kind.
    double getNumber(const std::string& name) { return holder(name).number(); }
    OpaqueWord1 getWord1(const std::string& name) { return holder(name).word1(); }
    Index getIndex(const std::string& name) { return holder(name).index(); }
    bool getFlag(const std::string& name) { return holder(name).flag(); }
    OwnedObject takeOwnedObject(const std::string& name) { return holder(name).takeOwnedObject(); }
    OpaqueWord2 getWord2(const std::string& name) { return holder(name).word2(); }
    list getList(const std::string& name) { return holder(name).numberList(); }
    MovableRecord1& getRecord1(const std::string& name) { return holder(name).record1(); }
    MovableRecord2& getRecord2(const std::string& name) { return holder(name).record2(); }
    OpaqueWord3 getWord3(const std::string& name) { return holder(name).word3(); }
    std::string getText(const std::string& name) { return holder(name).text(); }

    // Non-throwing lookups for untrusted trees: nullptr when missing or of another kind.
    const ValueHolder* find(const std::string& name) const noexcept;
    const PatcherState* findSubState(const std::string& name) const noexcept;
    const double* findNumber(const std::string& name) const noexcept;

    // Entries in insertion order.
    using Entry = std::pair<std::string, ValueHolder>;
    const std::vector<Entry>& entryList() const noexcept { return entries; }

private:
    // Name hash: h = first character, then h = c + h * 65599 (the empty name hashes to 0).
    struct NameHash {
        size_t operator()(const std::string& name) const noexcept;
    };

    ValueHolder& holder(const std::string& name);
    void insert(const std::string& name, ValueHolder&& value);

    std::vector<Entry> entries;
    std::unordered_map<std::string, size_t, NameHash> lookup{8};
};

} // namespace Patchkit
