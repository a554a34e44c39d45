// Script-object mode in the interpreter, over a small stand-in for the script-object library
// that knows numbers, strings and bools: the operator variants, the comparison kinds, the
// reference errors of unset operands, catching them, and calls of function values.
#include "core/Object_Base.h"
#include "core/Value_Model.h"
#include "core/vm/VM_Frame.h"
#include "core/vm/VM_ScriptObjects.h"
#include "core/vm/VM_TestSupport.h"

#include "core/Function_Table.h"
#include "support/Hooks_Edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace vm_test;

namespace {

// Runs small assembled programs through the interpreter against a hand-written library table and
// compares the returned value, the thrown text or the fatal error. The fixture switches
// script-object mode on and puts kLibrary into the core hooks before each test, and undoes both
// afterwards. Errors raised by the library go through three statics: Throw stores the message and
// sets the pending flag, Pending reports it, and CatchAtTop clears it when a test has allowed
// catching. SetUp resets these statics, so a test that ends with an error pending does not affect
// the next one.
bool s_pending = false;
std::string s_thrown;
bool s_catchAtTop = false;

int ToNumber(RValue& out, const RValue& value) {
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        out = make_real(value.real);
        return VM_CONVERTED;
    case VALUE_STRING: {
        const char* text = RValue_GetText(value);
        char* end = nullptr;
        const double number = std::strtod(text != nullptr ? text : "", &end);
        // Text counts as a number only if strtod consumed something and stopped at the terminator:
        // "10" gives 10, while "x" and "12x" give NaN.
        out = make_real(end != text && *end == '\0' ? number : NAN);
        return VM_CONVERTED;
    }
    case VALUE_UNDEFINED:
        out = make_real(NAN);
        return VM_CONVERTED;
    // Other kinds, objects among them, fail and leave `out` unwritten; ToInt32 passes this failure
    // on.
    default:
        return VM_CONVERSION_FAILED;
    }
}
int ToPrimitive(RValue& out, const RValue& value) {
    // Every value is treated as already primitive, so the result is just a copy that the receiver
    // holds separately.
    out = RValue_Copy(value);
    return VM_CONVERTED;
}
int ToString(RValue& out, const RValue& value) {
    if (RValue_Kind(value) == VALUE_STRING) {
        out = RValue_Copy(value);
        return VM_CONVERTED;
    }
    char text[64];
    if (RValue_Kind(value) == VALUE_BOOL)
        std::snprintf(text, sizeof text, "%s", value.real != 0 ? "true" : "false");
    else
        std::snprintf(text, sizeof text, "%g", value.real);
    out = make_string(text);
    return VM_CONVERTED;
}
int ToInt32(RValue& out, const RValue& value) {
    RValue number;
    if (ToNumber(number, value) != VM_CONVERTED) return VM_CONVERSION_FAILED;
    // NaN becomes 0. Going through int64_t makes values beyond the 32-bit range wrap: 4294967295
    // becomes -1, where a direct cast from double to int32_t would be undefined.
    out = make_real(std::isnan(number.real) ? 0 : static_cast<int32_t>(static_cast<int64_t>(number.real)));
    return VM_CONVERTED;
}
bool ToBoolean(const RValue& value) {
    if (RValue_Kind(value) == VALUE_STRING) return RValue_GetText(value) != nullptr && RValue_GetText(value)[0] != 0;
    return RValue_Kind(value) != VALUE_UNDEFINED && value.real != 0 && !std::isnan(value.real);
}
// Compares both sides as numbers, so "1" equals 1, and NaN equals nothing. The answer is a real 1
// or 0, not a bool.
int AbstractEquality(RValue& out, const RValue& left, const RValue& right) {
    RValue l, r;
    ToNumber(l, left);
    ToNumber(r, right);
    out = make_real(l.real == r.real ? 1 : 0);
    return VM_CONVERTED;
}
bool ScriptObjectsSameValue(const RValue& left, const RValue& right) {
    // The kinds are compared before the contents and nothing is converted, which is why "1" and 1
    // differ under kind 14 but match under kind 12.
    if (RValue_Kind(left) != RValue_Kind(right)) return false;
    if (RValue_Kind(left) == VALUE_STRING) return std::string(RValue_GetText(left)) == RValue_GetText(right);
    return left.real == right.real;
}
int Relational(RValue& out, const RValue& left, const RValue& right, bool) {
    RValue l, r;
    ToNumber(l, left);
    ToNumber(r, right);
    // Undefined is a third answer for operands that have no order because one is NaN. A caller
    // that derives `<=` by negating a swapped less-than needs it, as negating a plain false would
    // give true.
    out = std::isnan(l.real) || std::isnan(r.real) ? make_undefined() : make_bool(l.real < r.real);
    return VM_CONVERTED;
}
// Only records the error and returns; stopping or catching is left to whoever asks Pending. The
// message is copied, so the caller's buffer need not outlive the call.
void Throw(const char* message) {
    s_pending = true;
    s_thrown = message;
}
bool Pending() {
    return s_pending;
}
// Catches at the top level of the run, going on at the code's last instruction (ret.v).
bool CatchAtTop(const VMFrame& f, int32_t* position, RValue* exception, int32_t* offset) {
    // A refusal leaves the error pending, so nested frames (depth other than 0) do not consume it.
    if (!s_catchAtTop || f.depth != 0) return false;
    // Catching takes the error: the flag is cleared, the stack position goes back to the frame's
    // bottom and the message becomes the exception value. With ret.v as the last instruction, that
    // message is what the program returns.
    s_pending = false;
    *position = f.bottom;
    *exception = make_string(s_thrown.c_str());
    *offset = static_cast<int32_t>(f.instructions[f.count - 1].offset);
    return true;
}
BUILTIN_ROUTINE(Answer) {
    // With one argument of 2 this gives 42; -1 shows that the argument count was wrong.
    RValue_SetReal(result, argc == 1 ? as_real(args[0]) + 40 : -1);
}
VMCallable Resolve(const RValue& callee) {
    VMCallable callable;
    // Any object resolves to Answer. Other kinds get the default callable, which the interpreter
    // reports as an invalid call target.
    if (RValue_Kind(callee) == VALUE_OBJECT) {
        callable.kind = VMCallable::Native;
        callable.native = &Answer;
    }
    return callable;
}
int ToObject(RValue&, const RValue&) {
    return VM_CONVERSION_FAILED;
}

// clang-format off
const VMScriptObjectLibrary kLibrary = {
    ToNumber,  ToPrimitive, ToString, ToObject,  ToInt32, ToInt32, ToBoolean, AbstractEquality,
    ScriptObjectsSameValue, Relational,  nullptr,  nullptr,   nullptr, nullptr, nullptr,   nullptr,
    Resolve,   Throw,       Throw,    Pending,   CatchAtTop, nullptr,   nullptr, nullptr,
};
// clang-format on

class ScriptObjects : public VMTest {
protected:
    void SetUp() override {
        // The base must run first because it clears `symbols`, which would wipe the names set
        // below. `f` is kSlot0 + 1, the slot that tests reach through GetSlotRef(1).
        VMTest::SetUp();
        ObjectBase_SetScriptObjectMode(true);
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.scriptObjects.library = &kLibrary; });
        s_pending = false;
        s_thrown.clear();
        s_catchAtTop = false;
        symbols.variables = {{"a", kSlot0}, {"f", kSlot0 + 1}};
    }
    void TearDown() override {
        // The library and the mode are withdrawn before the base class releases the global object.
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.scriptObjects.library = nullptr; });
        ObjectBase_SetScriptObjectMode(false);
        VMTest::TearDown();
    }
};

} // namespace

TEST_F(ScriptObjects, OperatorVariantsConvertTheirOperands) {
    struct Case {
        const char* program;
        const char* text; // a string result, or null for a number
        double number;
    };
    // bits8 picks the operator variant. For add, 1 joins when a side is a string ("ab" and 1 give
    // "ab1") and 2 adds numbers ("2" and "5" give 7). The shift case treats -1 as unsigned 32
    // bits, so shifting right by 28 leaves the top four bits, 15.
    const Case cases[] = {
        {"push.s \"ab\"\nconv.s.v\npush.d 1\nconv.d.v\nadd.v.v bits8=1\nret.v", "ab1", 0},
        {"push.d 2\nconv.d.v\npush.d 3\nconv.d.v\nadd.v.v bits8=1\nret.v", nullptr, 5},
        {"push.s \"10\"\nconv.s.v\npush.d 3\nsub.d.v bits8=1\nret.v", nullptr, 7},
        {"push.s \"2\"\nconv.s.v\npush.s \"5\"\nconv.s.v\nadd.v.v bits8=2\nret.v", nullptr, 7},
        {"push.d 7\npush.d 2\nmod.d.d bits8=1\nret.v", nullptr, 1},
        {"push.d -1\npush.e 28\nshr.i.d bits8=1 top\nret.v", nullptr, 15},
        {"push.s \"6\"\nconv.s.v\npush.e 3\nxor.i.v bits8=1\nret.v", nullptr, 5},
        {"push.s \"4\"\nconv.s.v\nneg.v bits8=1\nret.v", nullptr, -4},
        {"push.d 5\nnot.d bits8=2\nret.v", nullptr, -6},
        {"push.s \"\"\nconv.s.v\nnot.v bits8=1\nconv.b.v\nret.v", nullptr, 1},
        {"push.s \"9\"\nconv.s.v\nconv.v.d bits8=2\nret.v", nullptr, 9},
    };
    for (const Case& c : cases) {
        Held result(RunText(c.program));
        EXPECT_EQ(Error(), "") << c.program;
        if (c.text != nullptr) {
            EXPECT_EQ(TextOf(result.v), c.text) << c.program;
        } else {
            // A bool is mapped to 0 so that it passes the check against VALUE_REAL; its number is
            // then compared like the others.
            EXPECT_EQ(RValue_Kind(result.v) == VALUE_BOOL ? 0u : RValue_Kind(result.v), VALUE_REAL) << c.program;
            EXPECT_EQ(result.v.real, c.number) << c.program;
        }
    }
}

TEST_F(ScriptObjects, ComparisonKindsOfTheLibrary) {
    struct Case {
        const char* left;
        const char* right;
        const char* kind;
        bool truth;
    };
    const Case cases[] = {
        {"push.s \"1\"", "push.d 1", "12", true},                                            // ==
        {"push.s \"1\"", "push.d 1", "14", false},                                           // ===
        {"push.d 1", "push.d 1", "14", true},      {"push.s \"1\"", "push.d 1", "15", true}, // !==
        {"push.d 1", "push.d 2", "7", true},                                                 // <
        {"push.d 1", "push.d 2", "8", false},                                                // >
        {"push.d 2", "push.d 2", "9", true},                                                 // <=
        {"push.s \"x\"", "push.d 2", "10", false},                                           // >= with NaN: false
        {"push.s \"x\"", "push.d 2", "9", false},                                            // <= with NaN: false
    };
    for (const Case& c : cases) {
        const std::string program =
            std::string(c.left) + "\nconv.s.v\n" + c.right + "\nconv.d.v\nset.v.v " + c.kind + "\nconv.b.v\nret.v";
        // Numbers are pushed as doubles: make the first conv fit them.
        std::string fixed = program;
        // rfind with position 0 is a starts-with test. Only the left conversion can need changing,
        // since every right operand is a number, and "conv.s.v" occurs once, for the left side.
        if (std::string(c.left).rfind("push.d", 0) == 0) fixed.replace(fixed.find("conv.s.v"), 8, "conv.d.v");
        Held result(RunText(fixed));
        EXPECT_EQ(Error(), "") << fixed;
        EXPECT_EQ(result.v.real, c.truth ? 1 : 0) << fixed;
    }
}

TEST_F(ScriptObjects, UnsetOperandsRaiseReferenceErrorsThatUnwindOrAreCaught) {
    const char* program = "push.v global.a\npush.d 1\nsub.d.v bits8=1\nret.v";
    // Nothing catches here, so the run ends with the error still pending and the result keeps the
    // undefined that Run gave it.
    Held unwound(RunText(program));
    EXPECT_TRUE(s_pending);
    EXPECT_EQ(s_thrown, "could not find variable before '-'");
    EXPECT_EQ(RValue_Kind(unwound.v), VALUE_UNDEFINED);
    // The uncaught error has to be cleared by hand, or the next run would start with it pending.
    s_pending = false;
    s_catchAtTop = true;
    Held caught(RunText(program));
    EXPECT_FALSE(s_pending);
    EXPECT_EQ(TextOf(caught.v), "could not find variable before '-'");
    // Catching is still on, so the message of the failed store comes back as the program's result.
    Held stored(RunText("push.v global.a\npop.v.v global.f\nret.v"));
    EXPECT_EQ(TextOf(stored.v), "Attempting to set variable <unknown variable> to an invalid value");
}

TEST_F(ScriptObjects, FunctionValuesAreCalled) {
    ZOObjectBase* function = ZOObjectBase_Create(0, VALUE_UNDEFINED, false);
    *global->GetSlotRef(1) = make_object_value(VALUE_OBJECT, function);
    // The argument goes first, then two values for the call. The last one pushed is the callee, as
    // the second program shows by failing when only that one is a number. Answer receives 2 and
    // returns 42.
    Held answer(RunText("push.d 2\nconv.d.v\npush.g.v f\npush.g.v f\ncall.v 1\nret.v"));
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(answer.v.real, 42);
    Held notCallable(RunText("push.d 2\nconv.d.v\npush.g.v f\npush.d 1\nconv.d.v\ncall.v 1\nret.v"));
    EXPECT_EQ(s_thrown, "Invalid callv target #1");
    *global->GetSlotRef(1) = make_unset();
    // The global slot was unset first, so it no longer refers to the object being released.
    ZOObjectBase_Release(function);
}

TEST_F(ScriptObjects, WithoutTheLibraryTheVariantsStop) {
    // Script-object mode stays on; only the library goes. The failure is a fatal interpreter error
    // found in Error(), not a message recorded by Throw.
    test_support::ChangeCoreHooks([&](CoreHooks& core) { core.scriptObjects.library = nullptr; });
    Held result(RunText("push.d 1\npush.d 2\nsub.d.d bits8=1\nret.v"));
    EXPECT_EQ(Error(), "sub :: script objects are not available in this runner");
}

TEST_F(ScriptObjects, TheThisObjectIsLocalSlotZero) {
    ZOObjectBase* object = ZOObjectBase_Create(0, VALUE_UNDEFINED, false);
    CCode code(AddCode("vtl_this", "push.l.v 100000\nret.v"), 0);
    RValue result = make_undefined();
    // Exec is called directly because Run passes null as the last argument, which carries the this
    // object here.
    VM::Exec(&code, nullptr, nullptr, &result, nullptr, 0, nullptr, object);
    EXPECT_EQ(RValue_Kind(result), VALUE_OBJECT);
    EXPECT_EQ(result.ptr, object);
    EXPECT_EQ(result.flags, VALUE_FLAG_ENUMERABLE | VALUE_FLAG_WRITABLE);
    RValue_Free(result);
    ZOObjectBase_Release(object);
}

// The low half of each first word is the signed scope: 0xFFF4 is -12 and 0xFFF9 is -7. The low
// digits of the second word, 0x186A1, are 100001.
TEST_F(ScriptObjects, PopDeclaresALocalOrDeletes) {
    // pop with source type 9 and scope -12 declares local 100001 (undefined); source type 8 on a
    // local pushes false (locals cannot be deleted).
    Held declared(RunText(R"(
        .word 0x4595FFF4
        .word 0xA00186A1
        push.l.v 100001
        ret.v
    )"));
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(RValue_Kind(declared.v), VALUE_UNDEFINED);
    // No push comes before conv.b.v, so the value returned can only be the one that pop left on
    // the stack.
    Held deleted(RunText(R"(
        .word 0x4585FFF9
        .word 0xA00186A1
        conv.b.v
        ret.v
    )"));
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(RValue_Kind(deleted.v), VALUE_BOOL);
    EXPECT_EQ(deleted.v.real, 0);
}
