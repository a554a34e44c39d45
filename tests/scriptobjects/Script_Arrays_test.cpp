// Arrays below Array.prototype: element writes and growth, reading by index name, the length
// accessor, sorting (default comparison, abort codes, hostile comparisons), and JSON values.
#include "Script_TestSupport.h"

#include "ds/DS_Json.h"
#include "scriptobjects/JS_Array.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Json.h"
#include "scriptobjects/JS_Property.h"

#include <gtest/gtest.h>
#include <json-c/json.h>

#include <string>
#include <vector>

namespace {

using script_test::Held;
using script_test::ScriptTest;

// The tests look at an array from two sides. Store reaches the separate object that holds the
// elements, and Elements lists its raw slots, while Length goes through the property lookup a
// script would use. A test that compares both shows whether slots and length agree.
class ScriptArrays : public ScriptTest {
protected:
    static ZOObjectBase* Store(const RValue& array) { return JS_Array_Store(JS_ObjectOf(array)); }
    // The elements as texts ("<hole>" for a hole).
    static std::vector<std::string> Elements(const RValue& array) {
        std::vector<std::string> texts;
        ZOObjectBase* store = Store(array);
        // Slots are read directly so that an unset slot stays distinct from one holding undefined,
        // which gives the text "undefined".
        for (int32_t i = 0; i < store->SlotCount(); ++i)
            texts.push_back(store->m_slots[i].kind == VALUE_UNSET ? "<hole>" : Text(store->m_slots[i]));
        return texts;
    }
    static double Length(const RValue& array) {
        // The real field is taken without a check of the kind, so this holds only while "length"
        // reads as a number.
        Held length(Property(array, "length"));
        return length.v.real;
    }
};

// A comparison of numbers that empties the array it sorts on its first call.
ZOObjectBase* s_arraysHostileStore = nullptr;
int32_t ScriptArrays_Hostile(void*, const RValue& left, const RValue& right) {
    if (s_arraysHostileStore != nullptr) {
        // The values are freed while the old count still bounds the loop; only then is the count
        // zeroed, so that the store no longer claims the released slots.
        for (int32_t i = 0; i < s_arraysHostileStore->SlotCount(); ++i) RValue_Free(s_arraysHostileStore->m_slots[i]);
        s_arraysHostileStore->m_slotCount = 0;
        // Clearing the pointer makes the attack happen once: later comparisons of the same sort
        // only compare.
        s_arraysHostileStore = nullptr;
    }
    return left.real < right.real ? -1 : (left.real > right.real ? 1 : 0);
}

// Shared by the two comparisons below and never reset by them, so a test sets it to 0 before each
// sort it measures.
int64_t s_arraysComparisons = 0;
int32_t ScriptArrays_Counting(void*, const RValue& left, const RValue& right) {
    ++s_arraysComparisons;
    return left.real < right.real ? -1 : (left.real > right.real ? 1 : 0);
}
// Aborts at the ninth comparison: the first partition of eight slots takes seven, so the abort
// comes from a nested one.
int32_t ScriptArrays_AbortLate(void*, const RValue& left, const RValue& right) {
    // Equality, not "at least", matters here: a sort that went on after the abort code would get
    // ordinary answers again and push the count past nine, which the test would notice.
    if (++s_arraysComparisons == 9) return JS_SORT_EXCEPTION;
    return left.real < right.real ? -1 : (left.real > right.real ? 1 : 0);
}

} // namespace

TEST_F(ScriptArrays, WritingPastTheEndGrowsWithUndefinedAndAHoleBeforeTheElement) {
    Held array(NewArray({}));
    Put(array.v, "5", make_real(1));
    EXPECT_EQ(Length(array.v), 6);
    // Only the slot just before the written one is left unset: writing index 5 into an empty array
    // puts undefined in 0 to 3, a hole in 4 and the value in 5, hence length 6.
    EXPECT_EQ(Elements(array.v),
              (std::vector<std::string>{"undefined", "undefined", "undefined", "undefined", "<hole>", "1"}));
    Held empty(NewArray({}));
    Put(empty.v, "", make_real(3));
    EXPECT_EQ(Elements(empty.v), (std::vector<std::string>{"3"})) << "the empty name is element 0";
}

TEST_F(ScriptArrays, ReadingAnIndexPastTheLengthGivesUndefinedWithoutThePrototypes) {
    Held array(NewArray({1, 2, 3}));
    // A lookup that fell through to the prototype would find 70 here, so undefined below proves
    // that the array itself answers for index 7.
    JS_SetProperty(g_JSArrayPrototype, "7", make_real(70), JS_ATTR_ALL);
    Held seventh(Property(array.v, "7"));
    EXPECT_EQ(RValue_Kind(seventh.v), VALUE_UNDEFINED);
    Held second(Property(array.v, "1"));
    EXPECT_EQ(second.v.real, 2);
}

TEST_F(ScriptArrays, TheLengthAccessorShrinksAndGrows) {
    Held text(make_string("text"));
    Held array(NewArray({1}));
    JS_Array_SetElement(Store(array.v), 1, text.v);
    JS_Array_SetElement(Store(array.v), 2, text.v);
    Put(array.v, "length", make_real(1));
    EXPECT_EQ(Elements(array.v), (std::vector<std::string>{"1"}));
    // The one reference left is the Held's own; elements 1 and 2 each had another, so a cut that
    // only lowered the length would leave 3.
    EXPECT_EQ(text.v.str->refCount, 1) << "the strings of the cut elements were released";
    Put(array.v, "length", make_real(5));
    // Growth through length fills every new slot with undefined and leaves no hole, unlike a write
    // past the end.
    EXPECT_EQ(Elements(array.v), (std::vector<std::string>{"1", "undefined", "undefined", "undefined", "undefined"}));
    // A length equal to the store's capacity is taken too.
    Held equal(NewArray({1, 2, 3}));
    // Read before the put, because resizing may change the capacity and the result must be
    // compared with the length asked for.
    const int32_t capacity = Store(equal.v)->SlotCapacity();
    Put(equal.v, "length", make_real(capacity));
    EXPECT_EQ(Length(equal.v), capacity);
    // The raw cell is inspected, since reading the property would give a number whether the
    // accessor survived or was overwritten by a plain value.
    EXPECT_TRUE(JS_IsAccessorPair(*JS_PropertyCell(JS_ObjectOf(array.v), "length", false)))
        << "a put of length leaves its accessor";
}

TEST_F(ScriptArrays, HugeLengthsAndIndicesThrowRangeErrors) {
    Held array(NewArray({1}));
    Put(array.v, "length", make_real(4294967295.0));
    EXPECT_EQ(ExceptionText(), "RangeError: Unable to resize array");
    // All three failures give the same text, so without a reset between them a leftover exception
    // would pass for the next one.
    JS_ResetExceptions();
    // Index 0x7FFFFFFF would need 2147483648 slots, one more than an int32_t count can hold.
    EXPECT_FALSE(JS_Array_SetElement(Store(array.v), 0x7FFFFFFFu, make_real(1)));
    EXPECT_EQ(ExceptionText(), "RangeError: Unable to resize array");
    EXPECT_EQ(Length(array.v), 1) << "nothing changed";
    JS_ResetExceptions();
    Held hole(make_undefined());
    // The count is 268435456 with no argument array at all, so it has to be refused before any
    // argument is read.
    JS_Array_Create(hole.v, nullptr, nullptr, 0x10000000, nullptr);
    EXPECT_EQ(ExceptionText(), "RangeError: Unable to resize array");
    EXPECT_EQ(RValue_Kind(hole.v), VALUE_UNDEFINED);
}

TEST_F(ScriptArrays, TheDefaultComparisonSortsTextsWithUndefinedLast) {
    // Numbers are ordered by their texts: 10, 9, 1 becomes 1, 10, 9 because "10" sorts before "9".
    struct Case {
        std::vector<RValue> values;
        std::vector<std::string> sorted;
    } cases[] = {
        {{make_real(3), make_undefined(), make_real(1), make_real(2)}, {"1", "2", "3", "undefined"}},
        {{make_real(10), make_real(9), make_real(1)}, {"1", "10", "9"}},
        {{make_undefined(), make_undefined(), make_bool(true)}, {"true", "undefined", "undefined"}},
    };
    for (Case& c : cases) {
        Held array(NewArray({}));
        for (size_t i = 0; i < c.values.size(); ++i) JS_Array_SetElement(Store(array.v), i, c.values[i]);
        EXPECT_EQ(JS_Array_SortStore(Store(array.v), Store(array.v)->SlotCount(), nullptr, &JS_Array_DefaultCompare),
                  0);
        EXPECT_EQ(Elements(array.v), c.sorted);
    }
}

TEST_F(ScriptArrays, SortingAbortsAtTheFirstAbortCodeAndComparesNothingBelowTwoSlots) {
    s_arraysComparisons = 0;
    RValue one[1] = {make_real(1)};
    // Both bounds are inclusive: 0 to 0 is one slot and 0 to -1 is none, just as eight slots are 0
    // to 7 below.
    EXPECT_EQ(JS_Array_Sort(one, 0, 0, nullptr, &ScriptArrays_Counting), 0);
    EXPECT_EQ(JS_Array_Sort(one, 0, -1, nullptr, &ScriptArrays_Counting), 0);
    EXPECT_EQ(s_arraysComparisons, 0);
    RValue many[8];
    for (int i = 0; i < 8; ++i) many[i] = make_real(8 - i);
    s_arraysComparisons = 0;
    EXPECT_EQ(JS_Array_Sort(many, 0, 7, nullptr, &ScriptArrays_AbortLate), JS_SORT_EXCEPTION);
    EXPECT_EQ(s_arraysComparisons, 9) << "the whole sort stops at once";
    s_arraysComparisons = 0;
    // This sorts what the aborted run left behind, so finding 1 to 8 afterwards also shows that
    // the abort lost or duplicated no value.
    EXPECT_EQ(JS_Array_Sort(many, 0, 7, nullptr, &ScriptArrays_Counting), 0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(many[i].real, i + 1);
}

TEST_F(ScriptArrays, AHostileComparisonNeitherOverflowsNorFreesWhatIsSorted) {
    // Equal values make every partition of this quicksort take one element off: the ranges go
    // 8000 deep, on the explicit range stack, with every comparison of the recursive form.
    constexpr int64_t kCount = 8000;
    std::vector<RValue> equal(kCount, make_real(1));
    s_arraysComparisons = 0;
    EXPECT_EQ(JS_Array_Sort(equal.data(), 0, kCount - 1, nullptr, &ScriptArrays_Counting), 0);
    // A range of n equal values costs n - 1 comparisons and leaves n - 1 values, so 8000 values
    // add up to 8000 * 7999 / 2 = 31996000.
    EXPECT_EQ(s_arraysComparisons, kCount * (kCount - 1) / 2);
    Held text(make_string("kept"));
    Held array(NewArray({}));
    // Even indices get 16, 14 and so on down to 2; the eight odd ones share one string, whose
    // reference count then reveals a lost or doubled release.
    for (uint32_t i = 0; i < 16; ++i) JS_Array_SetElement(Store(array.v), i, i % 2 == 0 ? make_real(16 - i) : text.v);
    // Armed only once the store is filled, so that the first comparison of the sort below empties
    // it.
    s_arraysHostileStore = Store(array.v);
    JS_Array_SortStore(Store(array.v), 16, nullptr, &ScriptArrays_Hostile);
    EXPECT_EQ(Store(array.v)->SlotCount(), 16) << "the sorted values were put back";
    int32_t texts = 0;
    // Only the number of texts is checked, not their place, because the comparison reads the real
    // field of strings too and gives them no meaningful order.
    for (int32_t i = 0; i < 16; ++i) texts += vm_test::TextOf(Store(array.v)->m_slots[i]) == "kept" ? 1 : 0;
    EXPECT_EQ(texts, 8);
    // Eight elements and the Held make nine.
    EXPECT_EQ(text.v.str->refCount, 9);
}

TEST_F(ScriptArrays, IndexNamesGoToTheStoreAndOtherKeysToNodes) {
    Held array(NewArray({}));
    EXPECT_EQ(JS_Array_DefineOwnProperty(JS_ObjectOf(array.v), "2", make_real(5), false), 1);
    EXPECT_EQ(Length(array.v), 3);
    // False does not mean failure: it tells that the key was no element index and the value went
    // to a named property instead. The plain object below also gives false, yet its 8 can be read
    // back.
    EXPECT_FALSE(JS_Array_PutIndex(array.v, make_real(-1), make_real(6)));
    EXPECT_FALSE(JS_Array_PutIndex(array.v, make_real(-1), make_real(7)));
    int32_t nodes = 0;
    // The nodes are counted on the store's list, not on the array object's.
    for (CVariableListNode* node = Store(array.v)->Variables()->Head(); node != nullptr; node = node->listNext) ++nodes;
    EXPECT_EQ(nodes, 1) << "a key met again keeps one node";
    EXPECT_EQ(Length(array.v), 3);
    Held object(NewObject());
    EXPECT_FALSE(JS_Array_PutIndex(object.v, make_real(1), make_real(8)));
    Held read(make_undefined());
    EXPECT_TRUE(JS_GetMember(object.v, make_real(1), read.v));
    EXPECT_EQ(read.v.real, 8);
}

TEST_F(ScriptArrays, JsonValuesBecomeObjectsAndArraysAndBack) {
    json_object* parsed = json_tokener_parse(R"({"b": [1, "x", {"a": true}], "zz": null, "yy": 2.5})");
    ASSERT_NE(parsed, nullptr);
    Held value(make_undefined());
    JS_ValueFromJSON(parsed, value.v);
    // The parsed tree is released before anything is checked, so the script values must not depend
    // on it.
    json_object_put(parsed);
    ZOObjectBase* object = JS_ObjectOf(value.v);
    ASSERT_NE(object, nullptr);
    Held list(Property(value.v, "b"));
    EXPECT_EQ(Elements(list.v), (std::vector<std::string>{"1", "x", "[object Object]"}));
    EXPECT_EQ(Store(list.v)->m_slots[0].flags, JS_ATTR_HIDDEN);
    std::vector<std::string> order;
    // The list runs from the newest node to the oldest, so inserting at the front restores the
    // order of addition. Keys starting with '[' are skipped, which leaves internal names such as
    // "[[Delete]]" out.
    for (CVariableListNode* node = object->Variables()->Head(); node != nullptr; node = node->listNext)
        if (node->key.kind == VALUE_STRING && vm_test::TextOf(node->key)[0] != '[')
            order.insert(order.begin(), vm_test::TextOf(node->key));
    EXPECT_EQ(order, (std::vector<std::string>{"zz", "yy"})) << "added in the members' order (\"b\" is a slot)";
    const RValue* b = JS_PropertyCell(object, "b", false);
    ASSERT_NE(b, nullptr) << "\"b\" is an instance-variable name: its slot";
    EXPECT_EQ(b->flags, JS_ATTR_ALL);
    Held zz(Property(value.v, "zz"));
    // A JSON null arrives as undefined, not as a script null.
    EXPECT_EQ(RValue_Kind(zz.v), VALUE_UNDEFINED);

    // Back: own enumerable properties only.
    Held source(NewObject());
    Put(source.v, "a", make_real(1));
    // Neither this non-enumerable property nor the one on the prototype set below may show up in
    // the JSON text.
    JS_SetProperty(JS_ObjectOf(source.v), "hidden", make_real(2), JS_ATTR_HIDDEN);
    Held parent(NewObject());
    Put(parent.v, "inherited", make_real(3));
    JS_ObjectOf(source.v)->m_prototype = JS_ObjectOf(parent.v);
    json_object* json = nullptr;
    ASSERT_TRUE(JSON_FromValue(source.v, &json));
    EXPECT_STREQ(json_object_to_json_string_ext(json, JSON_C_TO_STRING_PLAIN), R"({"a":1.000000})");
    // Released here because the next conversion stores a new tree in the same pointer.
    json_object_put(json);
    // An object that holds itself ends at the nesting limit instead of going round for ever.
    Put(source.v, "b", source.v);
    ASSERT_TRUE(JSON_FromValue(source.v, &json));
    // The text is searched for its innermost member rather than compared whole, so the test does
    // not depend on the exact nesting limit.
    EXPECT_NE(std::string(json_object_to_json_string_ext(json, JSON_C_TO_STRING_PLAIN)).find("\"b\":null"),
              std::string::npos);
    json_object_put(json);
}
