/*
 * Converts state trees to and from JSON, as parsed values or as text. toJson and fromJson recurse
 * over sub-states and carry the depth along, and fromJson also shares one entry counter across the
 * whole tree. These inner functions report trouble by throwing; the noexcept functions at the end
 * catch that and return false, a discarded value or an empty text. Text input is first parsed
 * under its own nesting limit, then takes the same path as a parsed value.
 */
#include "PatcherStateJson.h"

#include <exception>
#include <stdexcept>

namespace Patchkit {

namespace {

using nlohmann::json;

// Entries (values and sub-states) one JSON text may create; keeps a small
// hostile text from growing into a huge tree.
constexpr size_t kMaxStateEntries = 1u << 20;

void checkDepth(int depth)
{
    // Depth 64 still passes and 65 throws. The root is depth 0, and an element of a list of
    // sub-states is one level below the state that holds the list.
    if (depth > kMaxStateDepth)
        throw std::length_error("state nested too deeply");
}

json toJson(const PatcherState& state, int depth)
{
    checkDepth(depth);
    json out = json::object();
    for (const auto& [name, holder] : state.entryList()) {
        switch (holder.getType()) {
        case ValueHolder::TypeNumber:
            out[name] = holder.number();
            break;
        case ValueHolder::TypeIndex:
            // Reading does not restore the index kind: the value comes back as a number, which
            // getIndex on the new tree would refuse.
            out[name] = holder.index();
            break;
        case ValueHolder::TypeText:
            out[name] = holder.text();
            break;
        case ValueHolder::TypeSubState:
            out[name] = toJson(holder.subState(), depth + 1);
            break;
        case ValueHolder::TypeSubStateList: {
            const SubStateMap& map = holder.subStateMap();
            if (map.empty())
                break;
            json array = json::array();
            for (uint64_t i = 0; i < map.size(); ++i) {
                // A gap or a slot of another kind is written as an empty object so the indices stay in place.
                auto slot = map.find(i);
                const PatcherState* sub = (slot != map.end() && slot->second) ? slot->second->findSubState() : nullptr;
                array.push_back(sub != nullptr ? toJson(*sub, depth + 1) : json::object());
            }
            out[name] = std::move(array);
            break;
        }
        case ValueHolder::TypeNumberList: {
            const list& numbers = holder.numberList();
            if (numbers.empty()) {
                // The null keeps the name visible in the JSON, but fromJson has no branch for
                // null, so an empty list is absent after a round trip.
                out[name] = nullptr;
                break;
            }
            json array = json::array();
            for (UInt i = 0; i < numbers.size(); ++i)
                array.push_back(numbers.data()[i]);
            out[name] = std::move(array);
            break;
        }
        // Flags, opaque words, records, owned objects and empty holders leave no member in the
        // output.
        default:
            break;
        }
    }
    return out;
}

void fromJson(const json& object, PatcherState& state, int depth, size_t& entries)
{
    checkDepth(depth);
    for (const auto& [name, member] : object.items()) {
        // The counter is passed by reference, so it adds up over the recursion. {"a":[{"x":1},5]}
        // counts 4: a, its two elements and x. The count may reach 1048576; the next entry throws.
        if (++entries > kMaxStateEntries)
            throw std::length_error("state has too many entries");
        if (member.is_number()) {
            state.add(name, member.get<double>());
        } else if (member.is_string()) {
            state.add(name, member.get<std::string>());
        } else if (member.is_object()) {
            // The sub-state is attached to its parent before it is filled. The reference stays
            // good during the recursion because the sub-state lives on the heap, not in the
            // parent's vector.
            fromJson(member, state.getSubState(name), depth + 1, entries);
        } else if (member.is_array() && !member.empty()) {
            // The first element decides the kind of the whole array. [1,"x"] is taken as numbers
            // and throws at "x"; an array led by a string, null or another array is skipped.
            const json& first = member.front();
            if (first.is_number()) {
                list numbers;
                numbers.reserve(member.size() + 1);
                for (const json& element : member)
                    numbers.push(element.get<double>()); // "type must be number, but is ..."
                state.add(name, numbers);
            } else if (first.is_object()) {
                for (size_t i = 0; i < member.size(); ++i) {
                    if (++entries > kMaxStateEntries)
                        throw std::length_error("state has too many entries");
                    // The slot is made before the element's type is checked, so in [{"x":1},5] the
                    // 5 becomes an empty sub-state at index 1 and later elements keep their
                    // positions.
                    PatcherState& sub = state.getSubStateAt(name, i);
                    if (member[i].is_object())
                        fromJson(member[i], sub, depth + 1, entries);
                }
            }
        }
    }
}

} // namespace

nlohmann::json patcherStateToJson(const PatcherState& state)
{
    return toJson(state, 0);
}

SharedPatcherState patcherStateFromJson(const nlohmann::json& json)
{
    auto state = std::make_shared<PatcherState>();
    // Anything but an object gives an empty state here, which looks like success;
    // tryPatcherStateFromJson therefore makes its own check before calling.
    if (!json.is_object())
        return state;
    size_t entries = 0;
    fromJson(json, *state, 0, entries);
    return state;
}

bool tryPatcherStateFromJson(const nlohmann::json& json, PatcherState& out) noexcept
{
    if (!json.is_object())
        return false;
    try {
        // The tree is built aside and moved into out when complete, so an exception halfway leaves
        // out as it was.
        SharedPatcherState state = patcherStateFromJson(json);
        out = std::move(*state);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

json parseStateJsonText(std::string_view text) noexcept
{
    try {
        // Depth 0 is the state itself; its sub-states nest kMaxStateDepth deep at most, and a
        // list or value inside the deepest one is one more.
        const json::parser_callback_t refuseDeepNesting = [](int depth, json::parse_event_t, json&) {
            if (depth > kMaxStateDepth + 1)
                throw std::length_error("state nested too deeply");
            return true;
        };
        // The last argument turns off the parser's exceptions, so bad syntax yields a discarded
        // value directly. The callback's own throw still gets out and ends the parse at once; the
        // catch turns it into the same result.
        return json::parse(text.begin(), text.end(), refuseDeepNesting, false);
    } catch (const std::exception&) {
        return json(json::value_t::discarded);
    }
}

bool tryPatcherStateFromJsonText(std::string_view text, PatcherState& out) noexcept
{
    const json parsed = parseStateJsonText(text);
    if (parsed.is_discarded())
        return false;
    // Valid JSON that is not an object, such as [1], passes the check above and is refused in this
    // call.
    return tryPatcherStateFromJson(parsed, out);
}

std::string patcherStateToJsonText(const PatcherState& state) noexcept
{
    try {
        // An indent of -1 writes everything on one line. The replace handler substitutes invalid
        // UTF-8 in names and texts, where the default would throw and lose the whole state. Too
        // deep a tree still throws and ends as empty text.
        return patcherStateToJson(state).dump(-1, ' ', false, json::error_handler_t::replace);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace Patchkit
