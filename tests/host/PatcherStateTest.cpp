/*
 * Builds small state trees, checks how names, kinds and sub-states behave in memory, then sends
 * such trees through their JSON text form. The in-memory tests rely on the split between calls
 * that create or replace an entry (getSubState, getSubStateAt) and strict ones that throw
 * (subState, subStateAt). The JSON tests write with patcherStateToJsonText and read with
 * tryPatcherStateFromJsonText, which reports failure by its result. Nesting is limited by
 * kMaxStateDepth in both directions, while the width of a list is tested separately.
 */
#include "PatcherState.h"
#include "PatcherStateJson.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

using namespace Patchkit;

TEST(PatcherState, AddKeepsTheFirstValue)
{
    PatcherState s;
    s.add("x", 1.5);
    s.add("x", 2.5);
    // This add differs in kind as well as value and is still ignored, so the first add fixes both
    // for a name.
    s.add("x", std::string("text"));
    EXPECT_EQ(s.getNumber("x"), 1.5);
    EXPECT_EQ(s.size(), 1u);
}

TEST(PatcherState, KindsAndTypeCodes)
{
    PatcherState s;
    s.add("n", 1.0);
    s.add("i", Index{7});
    s.add("f", true);
    // A string literal converts to bool more readily than to std::string, so kind 13 in the table
    // and getText below prove that it was not stored as a flag.
    s.add("t", "abc");
    s.add("l", list{1, 2});
    s.add("w1", OpaqueWord1{1});
    s.add("w2", OpaqueWord2{2});
    s.add("w3", OpaqueWord3{3});
    s.getSubState("sub");
    s.getSubStateAt("subs", 0);

    struct Row { const char* name; int32_t kind; int type; };
    // Kind and type are separate codes, and the type alone does not identify an entry: "f" and
    // "w2" share type 12 but have kinds 4 and 7.
    constexpr Row rows[] = {{"n", 1, 1}, {"w1", 2, 13}, {"i", 3, 11}, {"f", 4, 12}, {"sub", 6, 3}, {"w2", 7, 12},
                            {"subs", 8, 4}, {"l", 9, 6}, {"w3", 12, 9}, {"t", 13, 10}};
    for (const Row& row : rows) {
        const ValueHolder* h = s.find(row.name);
        ASSERT_NE(h, nullptr) << row.name;
        EXPECT_EQ(h->kind(), row.kind) << row.name;
        EXPECT_EQ(h->getType(), row.type) << row.name;
    }
    EXPECT_EQ(s.getIndex("i"), 7u);
    EXPECT_TRUE(s.getFlag("f"));
    EXPECT_EQ(s.getText("t"), "abc");
    EXPECT_EQ(s.getList("l").size(), 2u);
}

TEST(PatcherState, MovedKindsLeaveTheirSourceEmpty)
{
    PatcherState s;
    auto object = std::make_shared<int>(5);
    s.add("o", OwnedObject{object});
    OwnedObject taken = s.takeOwnedObject("o");
    EXPECT_EQ(taken.object, object);
    // The name can be asked for again after the object was taken; it then gives a null object.
    EXPECT_EQ(s.takeOwnedObject("o").object, nullptr);

    MovableRecord1 r1{{1, 2, 3}};
    s.add("r1", std::move(r1));
    EXPECT_TRUE(r1.bytes.empty());
    EXPECT_EQ(s.getRecord1("r1").bytes.size(), 3u);

    MovableRecord2 r2{9, {1, 2, 3}};
    s.add("r2", std::move(r2));
    // A memberwise move of a number merely copies it, so 0 here needs a move that resets its
    // source explicitly.
    EXPECT_EQ(r2.storage, 0u);
    EXPECT_EQ(s.getRecord2("r2").storage, 9u);
}

TEST(PatcherState, MissingNamesAndWrongKindsFail)
{
    PatcherState s;
    s.add("n", 1.0);
    // The strict lookups tell their two failures apart: an absent name is out_of_range, a name of
    // another kind is bad_variant_access.
    EXPECT_THROW(s.subState("missing"), std::out_of_range);
    EXPECT_THROW(s.subState("n"), std::bad_variant_access);
    EXPECT_THROW(s.subStateAt("missing", 0), std::out_of_range);
    EXPECT_THROW(s.subStateAt("n", 0), std::bad_variant_access);
    // Creates slot 0 only, so the same list fails for index 3 and succeeds for index 0.
    s.getSubStateAt("list", 0);
    EXPECT_THROW(s.subStateAt("list", 3), std::out_of_range);
    EXPECT_NO_THROW(s.subStateAt("list", 0));

    // A read of a missing name adds it empty and then fails on the kind.
    EXPECT_THROW(s.getNumber("absent"), std::bad_variant_access);
    EXPECT_TRUE(s.containsValue("absent"));
    EXPECT_EQ(s.find("absent")->kind(), 0);
    EXPECT_THROW(s.getText("n"), std::bad_variant_access);
    EXPECT_FALSE(s.containsValue("never"));
    EXPECT_FALSE(s.containsValue("never")); // containsValue adds nothing
}

TEST(PatcherState, GetSubStateReplacesAnotherKind)
{
    PatcherState s;
    s.add("x", 3.0);
    PatcherState& sub = s.getSubState("x");
    EXPECT_TRUE(sub.isEmpty());
    EXPECT_EQ(s.find("x")->kind(), ValueHolder::SubState);
    // The reference leads into the tree, not to a copy, so what is added through it is found again
    // through s.
    sub.add("inner", 1.0);
    EXPECT_EQ(s.subState("x").findNumber("inner") != nullptr, true);
    // getSubStateAt replaces a sub-state by a list.
    s.getSubStateAt("x", 2);
    // The size is 1 although index 2 was asked for: slots 0 and 1 are not filled in, so the size
    // is not the highest index plus one.
    EXPECT_EQ(s.find("x")->getSubStateMapSize(), 1u);
}

TEST(PatcherState, CopiesShareSubStates)
{
    PatcherState a;
    a.getSubState("shared").add("v", 1.0);
    // Copying is shallow for sub-states: "w" is added through b and appears in a. Code that needs
    // an independent tree cannot get it by plain copying.
    PatcherState b = a;
    b.getSubState("shared").add("w", 2.0);
    EXPECT_NE(a.subState("shared").findNumber("w"), nullptr);
}

// --- JSON ------------------------------------------------------------------------

TEST(PatcherStateJson, RoundTrip)
{
    PatcherState s;
    s.add("__presetid", "patchkit");
    s.getSubState("Intensity").add("value", 43.0);
    // The trailing space belongs to the name and must survive both directions.
    s.getSubState("Reverb ").add("value", 50.0);
    s.add("list", list{1.5, -2, 3});
    s.getSubStateAt("voices", 0).add("a", 1.0);
    s.getSubStateAt("voices", 1).add("a", 2.0);
    s.getSubState("__sps").getSubState("Tremolo");

    const std::string text = patcherStateToJsonText(s);
    PatcherState back;
    ASSERT_TRUE(tryPatcherStateFromJsonText(text, back));
    EXPECT_EQ(patcherStateToJsonText(back), text);
    EXPECT_EQ(back.subState("Reverb ").findNumber("value") != nullptr, true);
    EXPECT_EQ(back.getList("list").size(), 3u);
    EXPECT_EQ(back.find("voices")->getSubStateMapSize(), 2u);
    EXPECT_EQ(*back.subStateAt("voices", 1).findNumber("a"), 2.0);
}

TEST(PatcherStateJson, EdgeCasesOfTheMapping)
{
    // An empty list of numbers is written as null, and null is dropped on reading.
    PatcherState onlyEmptyList;
    onlyEmptyList.add("l", list{});
    EXPECT_EQ(patcherStateToJsonText(onlyEmptyList), R"({"l":null})");
    PatcherState back;
    ASSERT_TRUE(tryPatcherStateFromJsonText(R"({"l":null})", back));
    EXPECT_TRUE(back.isEmpty());

    // A list of sub-states is an array of objects; flags and opaque kinds write no member.
    PatcherState emptySubs;
    emptySubs.getSubStateAt("s", 0);
    emptySubs.add("w", OpaqueWord1{5});
    emptySubs.add("f", true);
    PatcherState cleared;
    // With its one member left out, the state is still written as an object, not as empty text.
    cleared.add("w", OpaqueWord2{1});
    EXPECT_EQ(patcherStateToJsonText(cleared), "{}");
    EXPECT_EQ(patcherStateToJsonText(emptySubs), R"({"s":[{}]})");

    // Integers come back as numbers; an index is written as an unsigned integer.
    PatcherState ints;
    // The value of "u" is 2^64 - 1, beyond a signed 64-bit integer, and must still arrive as a
    // number. The boolean and the empty array are dropped without failing the read.
    ASSERT_TRUE(tryPatcherStateFromJsonText(R"({"i":3,"u":18446744073709551615,"b":true,"e":[]})", ints));
    EXPECT_EQ(ints.find("i")->getType(), ValueHolder::TypeNumber);
    EXPECT_EQ(ints.find("u")->getType(), ValueHolder::TypeNumber);
    EXPECT_FALSE(ints.containsValue("b"));
    EXPECT_FALSE(ints.containsValue("e"));
    PatcherState index;
    index.add("x", Index{42});
    // Since integers are read as numbers, an index written this way does not come back as an
    // index.
    EXPECT_EQ(patcherStateToJsonText(index), R"({"x":42})");
}

TEST(PatcherStateJson, HostileInputFailsAndLeavesTheTargetUnchanged)
{
    std::string deepObject;
    for (int i = 0; i < 5000; ++i)
        deepObject += "{\"a\":";
    deepObject += "1";
    // The braces balance, so the text is valid JSON and its depth alone is the reason for refusal.
    deepObject += std::string(5000, '}');

    struct Row { const char* label; std::string text; };
    const Row rows[] = {
        {"not json", "{\"a\":"},
        {"empty text", ""},
        {"not an object", "[1,2,3]"},
        {"a number", "42"},
        {"number array with a string", R"({"l":[1,"x"]})"},
        {"number array with an object", R"({"l":[1,{}]})"},
        {"deep objects", deepObject},
        {"garbage after the object", "{\"a\":1} trailing"},
    };
    for (const Row& row : rows) {
        PatcherState target;
        // One entry beforehand exposes both a cleared and a half-filled target. In the last row a
        // complete object precedes the trailing text, yet its "a" must not turn up here.
        target.add("keep", 1.0);
        EXPECT_FALSE(tryPatcherStateFromJsonText(row.text, target)) << row.label;
        ASSERT_EQ(target.size(), 1u) << row.label;
        EXPECT_EQ(*target.findNumber("keep"), 1.0) << row.label;
    }
}

TEST(PatcherStateJson, LargeButSaneInputIsRead)
{
    // Arrays led by arrays are skipped, as deep as a state may nest; deeper text is refused as
    // it is read (a megabyte of '[' costs no more than the first 66).
    const std::string deep = std::string(60, '[') + std::string(60, ']');
    PatcherState skipped;
    ASSERT_TRUE(tryPatcherStateFromJsonText("{\"a\":" + deep + ",\"b\":1}", skipped));
    // Only "b" is kept; the skipped array leaves no empty entry under "a".
    EXPECT_EQ(skipped.size(), 1u);
    EXPECT_FALSE(tryPatcherStateFromJsonText("{\"a\":" + std::string(1 << 20, '['), skipped));
    EXPECT_FALSE(tryPatcherStateFromJsonText("{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}", skipped));
    // Still the "b" of the first read: neither refused text touched the reused target.
    EXPECT_EQ(skipped.size(), 1u);

    std::string numbers = "{\"l\":[";
    for (int i = 0; i < 100000; ++i)
        numbers += (i ? ",0.5" : "0.5");
    numbers += "]}";
    PatcherState s;
    ASSERT_TRUE(tryPatcherStateFromJsonText(numbers, s));
    // Width does not count as depth: these 100000 numbers all lie in one array inside one object.
    EXPECT_EQ(s.getList("l").size(), 100000u);

    // Nesting up to the limit is fine; an array led by objects may hold other values (kept as empty slots).
    std::string nested;
    for (int i = 0; i < kMaxStateDepth; ++i)
        nested += "{\"a\":";
    nested += "1" + std::string(kMaxStateDepth, '}');
    PatcherState n;
    EXPECT_TRUE(tryPatcherStateFromJsonText(nested, n));
    PatcherState mixed;
    ASSERT_TRUE(tryPatcherStateFromJsonText(R"({"s":[{"a":1},5,"x"]})", mixed));
    // The first element decides how an array is read. Led by an object, it takes 5 and "x" as
    // empty slots, making three; led by a number, as in [1,{}], the whole text is refused.
    EXPECT_EQ(mixed.find("s")->getSubStateMapSize(), 3u);
}

TEST(PatcherStateJson, TooDeepTreeIsNotWritten)
{
    PatcherState root;
    PatcherState* at = &root;
    // Each step moves down into the sub-state just made, so the tree ends five levels beyond the
    // limit.
    for (int i = 0; i < kMaxStateDepth + 5; ++i)
        at = &at->getSubState("a");
    EXPECT_THROW(patcherStateToJson(root), std::length_error);
    // The text form turns the exception into an empty string. An empty state gives "{}", so the
    // two results cannot be confused.
    EXPECT_EQ(patcherStateToJsonText(root), "");
}
