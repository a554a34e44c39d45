// The Array constructor, Array.isArray and the members of Array.prototype: those working on
// properties (any object), those working on the element store (Arrays only), callbacks that change
// the array under the member.
#include "Script_TestSupport.h"

#include "core/Function_Table.h"
#include "scriptobjects/JS_Array.h"
#include "scriptobjects/JS_Call.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Property.h"
#include "scriptobjects/JS_Standard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using script_test::G;
using script_test::Held;
using script_test::N;
using script_test::S;
using script_test::ScriptTest;

// Both call helpers clear the pending exception, run the native and fold the outcome into one
// string: "throws " with the exception's text, or the shown result. Success and failure can so be
// compared in the same way, and the result of a call that threw is not looked at.
class ScriptStdArray : public ScriptTest {
protected:
    // Array(arguments...) through the constructor's construct operation.
    static std::string Construct(std::initializer_list<RValue> arguments) {
        Held constructor(MakeValue(G("Array")));
        // The construct operation is stored as an untyped internal pointer, so it must be cast to
        // TRoutine before it can be called.
        auto construct =
            reinterpret_cast<TRoutine>(JS_InternalPointer(JS_ObjectOf(constructor.v), JS_INTERNAL_CONSTRUCT));
        // The elements of an initializer_list are const; the vector gives one block that can be
        // passed as a count and a pointer. With no arguments the pointer is null, so the routine
        // has to go by the count.
        std::vector<RValue> values(arguments);
        Held result(make_undefined());
        // Must come before the call: tests provoke several exceptions in a row, and one left over
        // from an earlier call would be read as the outcome of this one.
        JS_ResetExceptions();
        construct(result.v, JS_AsSelf(JS_ObjectOf(constructor.v)), nullptr, static_cast<int>(values.size()),
                  values.empty() ? nullptr : values.data());
        if (RValue_Kind(JS_CurrentException) != VALUE_UNDEFINED) return "throws " + ExceptionText();
        return Shown(result.v);
    }
    // An Array of numbers with a hole at `hole`.
    static RValue WithHole(std::initializer_list<double> numbers, int32_t hole) {
        // WithHole({1, 2, 3}, 1) builds [1|2|3] and then blanks slot 1, giving [1|<hole>|3] with
        // the length still 3. The index is not checked, so it has to lie inside the list of
        // numbers.
        RValue array = NewArray(numbers);
        RValue& slot = JS_Array_Store(JS_ObjectOf(array))->m_slots[hole];
        // The old value is released first, because after the assignment it can no longer be
        // reached through the slot.
        RValue_Free(slot);
        slot = make_unset();
        return array;
    }
    // A member of Array.prototype called with this = `self`.
    static std::string CallPrototypeMember(const RValue& self, const char* member,
                                           std::initializer_list<RValue> arguments) {
        // The function is looked up on Array.prototype and not on `self`, so a member can be tried
        // on an object that does not inherit it, such as a plain object with a "length".
        Held function(MakeValue(G((std::string("Array.prototype.") + member).c_str())));
        std::vector<RValue> values(arguments);
        Held result(make_undefined());
        JS_ResetExceptions();
        JS_Call(JS_ObjectOf(self), result.v, JS_ObjectOf(function.v), static_cast<int>(values.size()),
                values.empty() ? nullptr : values.data());
        if (RValue_Kind(JS_CurrentException) != VALUE_UNDEFINED) return "throws " + ExceptionText();
        return Shown(result.v);
    }
};

// A callback that keeps its this-object and the texts of its arguments, and gives its first
// argument's truth as a number.
ZOObjectBase* s_scriptStdArrayThis = nullptr;
// The callbacks below only append to this list, so a test that compares it or its size has to
// clear it first.
std::vector<std::string> s_scriptStdArrayCalls;
BUILTIN_ROUTINE(ScriptStdArray_Recorder) {
    // Holds null after a call made without a this-object, which is what the reduce check relies
    // on.
    s_scriptStdArrayThis = JS_FromSelf(self);
    std::string call;
    // The comma goes before every argument but the first: element 4 at index 0 of a holey array is
    // kept as "4,0,[4|<hole>|6]".
    for (int i = 0; i < argc; ++i) call += (i > 0 ? "," : "") + ScriptTest::Shown(args[i]);
    s_scriptStdArrayCalls.push_back(call);
    // The result arrives already holding a value, so each callback here frees it before writing
    // its own.
    RValue_Free(result);
    // The argument itself goes back and the truth test is left to the calling member. So filter
    // over [0|1|0] keeps just the 1, and reduce gets its accumulator back unchanged.
    result = RValue_Copy(args[0]);
}

// Doubles its first argument.
BUILTIN_ROUTINE(ScriptStdArray_Double) {
    RValue_Free(result);
    // The number field is read without a look at the kind, so this callback suits arrays of reals
    // only.
    result = make_real(args[0].real * 2);
}

// Adds its first two arguments (reduce).
BUILTIN_ROUTINE(ScriptStdArray_Add) {
    RValue_Free(result);
    // From a start of 100 over the elements 4 and 6 the accumulator goes 104, then 110.
    result = make_real(args[0].real + args[1].real);
}

// Compares by a - b: numbers half apart compare as 0.5, which counts as equal.
BUILTIN_ROUTINE(ScriptStdArray_Difference) {
    RValue_Free(result);
    result = make_real(args[0].real - args[1].real);
}

// Empties the array it is called for (its third argument).
BUILTIN_ROUTINE(ScriptStdArray_Emptier) {
    // The text is taken before the length changes, since the element belongs to the array about to
    // be emptied.
    s_scriptStdArrayCalls.push_back(ScriptTest::Shown(args[0]));
    // Walking members pass element, index and array, so the array is the third argument. Putting
    // "length" as 0 drops its elements while the member is still in the middle of its walk.
    if (argc >= 3) JS_Put(JS_ObjectOf(args[2]), make_real(0), "length", false);
    RValue_Free(result);
    // A true answer lets `every` go on, so its stop after one call comes from the emptied array
    // and not from the answer.
    result = make_bool(true);
}

// A comparison that empties the array being sorted at its first call.
ZOObjectBase* s_scriptStdArraySorted = nullptr;
// A comparison receives two values and no array, so the array to empty has to come in through the
// static pointer.
BUILTIN_ROUTINE(ScriptStdArray_SortEmptier) {
    if (s_scriptStdArraySorted != nullptr) JS_Put(s_scriptStdArraySorted, make_real(0), "length", false);
    // Cleared at once, so later comparisons of the same sort, and later sorts, only compare.
    s_scriptStdArraySorted = nullptr;
    RValue_Free(result);
    result = make_real(args[0].real - args[1].real);
}

} // namespace

TEST_F(ScriptStdArray, TheConstructorsLengthsAndElements) {
    // A single number is a length, not an element; the slots it makes are holes, not undefined
    // values.
    EXPECT_EQ(Construct({make_real(3)}), "[<hole>|<hole>|<hole>]");
    EXPECT_EQ(Construct({make_int32(2)}), "[<hole>|<hole>]");
    // One value for each way a length can be invalid: a fraction, a negative, 2^32 (one more than
    // the largest array length) and NaN.
    for (double bad : {3.5, -1.0, 4294967296.0, static_cast<double>(NAN)})
        EXPECT_EQ(Construct({make_real(bad)}), "throws RangeError: NoMessage") << bad;
    EXPECT_EQ(Construct({make_int64(4294967296LL)}), "throws RangeError: NoMessage");
    // 2^28 is a valid length, so it passes the range check and fails later, when the store is
    // resized. The different message tells the two stages apart.
    EXPECT_EQ(Construct({make_real(268435456)}), "throws RangeError: Unable to resize array");
    // 2^32 - 1 is the largest valid length: it too gets as far as the resize, which puts the range
    // limit exactly between this value and 2^32.
    EXPECT_EQ(Construct({make_real(4294967295.0)}), "throws RangeError: Unable to resize array");
    Held three(make_string("3"));
    EXPECT_EQ(Construct({three.v}), "['3']");
    EXPECT_EQ(Construct({}), "[]");
    // With more than one argument even a leading number is an element.
    EXPECT_EQ(Construct({make_real(1), make_bool(true)}), "[1|true]");
    EXPECT_EQ(CallMember(G("global"), "Array", {N(2)}), "[<hole>|<hole>]") << "called as a function";
    EXPECT_EQ(CallMember(G("Array"), "isArray", {N(1)}), "false");
    Held array(NewArray({1}));
    EXPECT_EQ(CallMemberOf(MakeValue(G("Array")), "isArray", {array.v}), "true");
    // The ECMAScript standard makes Array.prototype an Array itself; here it is not one.
    EXPECT_EQ(CallMemberOf(MakeValue(G("Array")), "isArray", {MakeValue(G("Array.prototype"))}), "false");
}

TEST_F(ScriptStdArray, WritesPastTheEndAndUnderTheEmptyName) {
    Held array(NewArray({}));
    Put(array.v, "5", make_real(1));
    // The gap before index 5 is not uniform: slots 0 to 3 are filled with undefined, while slot 4,
    // next to the written one, stays a hole. The length becomes 5 + 1 = 6.
    EXPECT_EQ(Shown(array.v), "[undefined|undefined|undefined|undefined|<hole>|1]");
    Held length(Property(array.v, "length"));
    EXPECT_EQ(Text(length.v), "6");
    Held empty(NewArray({}));
    Put(empty.v, "", make_real(9));
    EXPECT_EQ(Shown(empty.v), "[9]");
}

TEST_F(ScriptStdArray, MembersOnPropertiesJoinConcatAndReorder) {
    Held holey(WithHole({1, 2, 3}, 1));
    EXPECT_EQ(CallMemberOf(holey.v, "join", {}), "1,3") << "no separator after a hole";
    Held dash(make_string("-"));
    Held numbers(NewArray({1, 2, 3}));
    EXPECT_EQ(CallMemberOf(numbers.v, "join", {dash.v}), "1-2-3");
    // An undefined that is passed counts as a separator and is used as its text; only a missing
    // argument gives the comma.
    EXPECT_EQ(CallMemberOf(numbers.v, "join", {make_undefined()}), "1undefined2undefined3");
    EXPECT_EQ(CallMemberOf(numbers.v, "toString", {}), "1,2,3");
    EXPECT_EQ(CallMemberOf(numbers.v, "toLocaleString", {}), "1,2,3");
    Held pair(NewArray({1, 2}));
    // A number handed to concat is appended as text, hence the quotes, while the elements of an
    // Array argument keep their kind.
    EXPECT_EQ(CallMemberOf(pair.v, "concat", {make_real(3)}), "[1|2|'3']");
    // Holes are dropped and not carried over, so the copy is one element shorter than its source.
    EXPECT_EQ(CallMemberOf(holey.v, "concat", {}), "[1|3]");
    EXPECT_EQ(CallMemberOf(pair.v, "concat", {numbers.v}), "[1|2|1|2|3]");
    Held list(NewArray({1, 2, 3, 4}));
    // From here on the calls change one shared list, so each expected value depends on all the
    // steps before it.
    EXPECT_EQ(CallMemberOf(list.v, "reverse", {}), "[4|3|2|1]");
    EXPECT_EQ(CallMemberOf(list.v, "push", {make_real(9), make_real(8)}), "6");
    EXPECT_EQ(Shown(list.v), "[4|3|2|1|9|8]");
    EXPECT_EQ(CallMemberOf(list.v, "pop", {}), "8");
    // After the pop the list is [4|3|2|1|9]; shift takes the 4 off the front and moves the rest
    // down by one.
    EXPECT_EQ(CallMemberOf(list.v, "shift", {}), "4");
    EXPECT_EQ(Shown(list.v), "[3|2|1|9]");
    // A negative end counts back from the length: 4 - 1 = 3, so the slice covers indexes 1 and 2.
    // In the next call -2 becomes a start of 2.
    EXPECT_EQ(CallMemberOf(list.v, "slice", {make_real(1), make_real(-1)}), "[2|1]");
    EXPECT_EQ(CallMemberOf(list.v, "slice", {make_real(-2)}), "[1|9]");
    // Removes two elements from index 1 (the 2 and the 1, which are returned) and puts 7 in their
    // place. The next splice removes nothing and only inserts 5 and 6 before the 7.
    EXPECT_EQ(CallMemberOf(list.v, "splice", {make_real(1), make_real(2), make_real(7)}), "[2|1]");
    EXPECT_EQ(Shown(list.v), "[3|7|9]");
    EXPECT_EQ(CallMemberOf(list.v, "splice", {make_real(1), make_real(0), make_real(5), make_real(6)}), "[]");
    EXPECT_EQ(Shown(list.v), "[3|5|6|7|9]");
    EXPECT_EQ(CallMemberOf(list.v, "unshift", {make_real(0)}), "6");
    EXPECT_EQ(Shown(list.v), "[0|3|5|6|7|9]");
    EXPECT_EQ(CallMemberOf(list.v, "unshift", {}), "6");
}

TEST_F(ScriptStdArray, PopAndShiftOfNothing) {
    Held empty(NewArray({}));
    EXPECT_EQ(CallMemberOf(empty.v, "pop", {}), "undefined");
    // On a plain object: pop leaves "length" alone, shift puts it as 0.
    Held plain(NewObject());
    EXPECT_EQ(CallPrototypeMember(plain.v, "pop", {}), "undefined");
    // The cell itself is looked up, because reading a property that is absent could not be told
    // from one holding undefined.
    EXPECT_EQ(JS_PropertyCell(JS_ObjectOf(plain.v), "length", false), nullptr);
    EXPECT_EQ(CallPrototypeMember(plain.v, "shift", {}), "undefined");
    Held length(Property(plain.v, "length"));
    EXPECT_EQ(Text(length.v), "0");
    // The members on properties work on any object with a "length".
    Held like(NewObject());
    Put(like.v, "length", make_real(2));
    Put(like.v, "0", make_real(5));
    Put(like.v, "1", make_real(6));
    EXPECT_EQ(CallPrototypeMember(like.v, "join", {}), "5,6");
    // The "length" of 2 decides where the value goes: it is stored as property "2", and the new
    // length 3 is returned.
    EXPECT_EQ(CallPrototypeMember(like.v, "push", {make_real(7)}), "3");
    EXPECT_EQ(CallPrototypeMember(like.v, "toString", {}), "[object Object]") << "no join of its own";
}

TEST_F(ScriptStdArray, SortPutsUndefinedLastAndRefusesWhatIsNotAFunction) {
    Held mixed(NewArray({10, 9, 1}));
    JS_Array_SetElement(JS_Array_Store(JS_ObjectOf(mixed.v)), 1, make_undefined());
    EXPECT_EQ(CallMemberOf(mixed.v, "sort", {}), "[1|10|undefined]") << "texts in byte order, undefined last";
    // As with join, a passed undefined is not taken as a missing argument: it is refused because
    // it cannot be called.
    EXPECT_EQ(CallMemberOf(mixed.v, "sort", {make_undefined()}),
              "throws TypeError: Could not call comparison function from Array.prototype.sort");
    Held difference(Function(&ScriptStdArray_Difference, 2));
    Held numbers(NewArray({5, 1.5, 3, 1}));
    // 1 and 1.5 differ by a half: their comparison counts as equal.
    const std::string sorted = CallMemberOf(numbers.v, "sort", {difference.v});
    // With the tie either order of 1 and 1.5 is valid, so the check does not depend on whether the
    // sort is stable.
    EXPECT_TRUE(sorted == "[1|1.5|3|5]" || sorted == "[1.5|1|3|5]") << sorted;
    Held plain(NewObject());
    // The argument is a proper function, so the plain this-object is the one thing left to refuse.
    for (const char* member : {"sort", "unshift", "indexOf", "lastIndexOf", "every", "some", "forEach", "map", "filter",
                               "reduce", "reduceRight"})
        EXPECT_EQ(CallPrototypeMember(plain.v, member, {difference.v}), "throws TypeError: NoMessage") << member;
}

TEST_F(ScriptStdArray, SearchesCompareBySameValue) {
    Held numbers(NewArray({1, 2, 1}));
    EXPECT_EQ(CallMemberOf(numbers.v, "indexOf", {make_real(1)}), "0");
    EXPECT_EQ(CallMemberOf(numbers.v, "indexOf", {make_real(1), make_real(1)}), "2");
    // A start of -1 finds nothing, although the last element matches: negative starts are not
    // counted back from the end. The same holds for lastIndexOf below.
    EXPECT_EQ(CallMemberOf(numbers.v, "indexOf", {make_real(1), make_real(-1)}), "-1");
    Held two(make_string("2"));
    EXPECT_EQ(CallMemberOf(numbers.v, "indexOf", {two.v}), "-1");
    EXPECT_EQ(CallMemberOf(numbers.v, "lastIndexOf", {make_real(1)}), "2");
    // The backward search begins at index 1, where the 2 stands, and goes down to the 1 at index
    // 0.
    EXPECT_EQ(CallMemberOf(numbers.v, "lastIndexOf", {make_real(1), make_real(1)}), "0");
    EXPECT_EQ(CallMemberOf(numbers.v, "lastIndexOf", {make_real(1), make_real(-1)}), "-1");
    Held withNaN(NewArray({NAN}));
    // NaN is unequal to itself, so it is not found even where it is the element.
    EXPECT_EQ(CallMemberOf(withNaN.v, "indexOf", {make_real(NAN)}), "-1");
}

TEST_F(ScriptStdArray, CallbacksGetTheElementItsIndexAndTheArray) {
    Held array(WithHole({4, 5, 6}, 1));
    Held recorder(Function(&ScriptStdArray_Recorder, 3));
    Held thisArg(NewObject());
    s_scriptStdArrayCalls.clear();
    EXPECT_EQ(CallMemberOf(array.v, "forEach", {recorder.v, thisArg.v}), "undefined");
    EXPECT_EQ(s_scriptStdArrayCalls, (std::vector<std::string>{"4,0,[4|<hole>|6]", "6,2,[4|<hole>|6]"}))
        << "holes are skipped";
    EXPECT_EQ(s_scriptStdArrayThis, JS_ObjectOf(thisArg.v));
    EXPECT_EQ(CallMemberOf(array.v, "every", {recorder.v}), "true");
    EXPECT_EQ(CallMemberOf(array.v, "some", {recorder.v}), "true");
    Held doubler(Function(&ScriptStdArray_Double, 1));
    // map leaves a hole at the same index, so positions in the result match the source.
    EXPECT_EQ(CallMemberOf(array.v, "map", {doubler.v}), "[8|<hole>|12]");
    Held zeros(NewArray({0, 1, 0}));
    EXPECT_EQ(CallMemberOf(zeros.v, "filter", {recorder.v}), "[1]");
    EXPECT_EQ(CallMemberOf(zeros.v, "every", {recorder.v}), "false");
    EXPECT_EQ(CallMemberOf(zeros.v, "some", {recorder.v}), "true");
    Held adder(Function(&ScriptStdArray_Add, 2));
    s_scriptStdArrayCalls.clear();
    // Without a start value the first element present, 4, becomes the accumulator. The hole at 1
    // is skipped, which leaves a single call with 4, 6 and index 2, and the recorder returns the
    // 4.
    EXPECT_EQ(CallMemberOf(array.v, "reduce", {recorder.v}), "4");
    EXPECT_EQ(s_scriptStdArrayCalls, (std::vector<std::string>{"4,6,2"})) << "accumulator, element, index";
    EXPECT_EQ(s_scriptStdArrayThis, nullptr) << "reduce calls with no this-object";
    EXPECT_EQ(CallMemberOf(array.v, "reduce", {adder.v, make_real(100)}), "110");
    EXPECT_EQ(CallMemberOf(array.v, "reduceRight", {adder.v}), "10");
    Held empty(NewArray({}));
    // With no element and no start value there is nothing to return, so reduce throws. Given a
    // start value, it comes back as it is.
    EXPECT_EQ(CallMemberOf(empty.v, "reduce", {adder.v}), "throws TypeError: NoMessage");
    EXPECT_EQ(CallMemberOf(empty.v, "reduceRight", {adder.v}), "throws TypeError: NoMessage");
    EXPECT_EQ(CallMemberOf(empty.v, "reduce", {adder.v, make_real(7)}), "7");
    for (const char* member : {"every", "some", "forEach", "map", "filter", "reduce", "reduceRight"})
        EXPECT_EQ(CallMemberOf(array.v, member, {make_real(1)}),
                  std::string("throws TypeError: Could not call comparison function from Array.prototype.") + member);
}

TEST_F(ScriptStdArray, ACallbackThatEmptiesTheArrayEndsTheWalkSafely) {
    Held emptier(Function(&ScriptStdArray_Emptier, 3));
    for (const char* member : {"forEach", "map", "filter", "every", "some"}) {
        // Made anew for each member, since the callback leaves the array empty.
        Held array(NewArray({1, 2, 3, 4}));
        s_scriptStdArrayCalls.clear();
        CallMemberOf(array.v, member, {emptier.v});
        EXPECT_EQ(s_scriptStdArrayCalls.size(), 1u) << member << ": the later elements are gone";
        EXPECT_EQ(Shown(array.v), "[]") << member;
    }
    Held array(NewArray({1, 2, 3}));
    EXPECT_EQ(CallMemberOf(array.v, "reduce", {emptier.v}), "true");
    Held sorted(NewArray({3, 2, 1}));
    Held sortEmptier(Function(&ScriptStdArray_SortEmptier, 2));
    // Set right before the sort, because the first comparison uses the pointer up.
    s_scriptStdArraySorted = JS_ObjectOf(sorted.v);
    // A comparison that empties the array: the sorted values are put back whole.
    EXPECT_EQ(CallMemberOf(sorted.v, "sort", {sortEmptier.v}), "[1|2|3]");
}
