// The global object of script-object mode and the set-up: its values and functions (isNaN,
// isFinite, parseInt, parseFloat), the built-ins object "vt" behind its scope link, RegExp, the
// members that stay unimplemented, the bindings the set-up makes, and a second set-up.
#include "Script_TestSupport.h"

#include "core/Constant_Table.h"
#include "core/Function_Table.h"
#include "core/Variable_BuiltIn.h"
#include "core/vm/VM_Garbage.h"
#include "scriptobjects/JS_Call.h"
#include "scriptobjects/JS_Error.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Property.h"
#include "scriptobjects/JS_Setup.h"
#include "scriptobjects/JS_Standard.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

namespace {

using script_test::B;
using script_test::G;
using script_test::Held;
using script_test::JsArg;
using script_test::kNull;
using script_test::kUndefined;
using script_test::N;
using script_test::S;
using script_test::ScriptTest;

using ScriptStdGlobal = ScriptTest;

// A built-in of registered count 3 that keeps the kinds of its second and third arguments.
uint32_t s_scriptStdGlobalKinds[2] = {};
// Reads its second and third arguments without looking at argc. It therefore depends on every
// route into a built-in padding the arguments up to the registered count, and that is what the
// test checks.
BUILTIN_ROUTINE(ScriptStdGlobal_ThreeArguments) {
    s_scriptStdGlobalKinds[0] = RValue_Kind(args[1]);
    s_scriptStdGlobalKinds[1] = RValue_Kind(args[2]);
    RValue_Free(result);
    result = make_real(3);
}

// Serves both registered variables and ignores the object and the index; a 77 coming out of a
// property read shows that the getter really ran.
bool ScriptStdGlobal_Score(ZOObjectBase*, int32_t, RValue& out) {
    RValue_SetReal(out, 77);
    return true;
}

double ScriptStdGlobal_Number(const std::string& text) {
    // std::stod throws when the text does not begin with a number, so a result such as "throws
    // TypeError" ends the test and cannot pass for a value.
    return text == "NaN" ? NAN : std::stod(text);
}

} // namespace

TEST_F(ScriptStdGlobal, ValuesAndTheFourGlobalFunctions) {
    const RValue* nan = JS_PropertyCell(global, "NaN", false);
    ASSERT_NE(nan, nullptr);
    // The bits are compared because a NaN is unequal to every value, itself included, so an
    // ordinary comparison would fail. They also pin down which of the many NaN patterns is used.
    EXPECT_EQ(std::bit_cast<uint64_t>(nan->real), 0x7FFFFFFFFFFFFFFFull);
    EXPECT_EQ(nan->flags, JS_ATTR_NONE);
    EXPECT_EQ(std::bit_cast<uint64_t>(JS_PropertyCell(global, "Infinity", false)->real), 0x7FF0000000000000ull);
    EXPECT_EQ(RValue_Kind(*JS_PropertyCell(global, "undefined", false)), VALUE_UNDEFINED);
    // Without a radix the 0x prefix selects 16, so "-0x1A" gives -(16 + 10) = -26; with radix 10
    // reading stops at the x, after the 0. Radixes 1 and 37 lie outside 2 to 36 and give NaN.
    // Values wrap to signed 32 bits: 4294967297 is 2^32 + 1 and becomes 1, while 2147483648 is
    // 2^31 and becomes -2147483648. A vertical tab is not skipped as white space.
    const struct {
        const char* member;
        std::vector<JsArg> arguments;
        const char* expected;
    } rows[] = {
        {"isNaN", {}, "true"},
        {"isFinite", {}, "false"},
        {"isNaN", {S("abc")}, "true"},
        {"isFinite", {S("12")}, "true"},
        {"isFinite", {N(INFINITY)}, "false"},
        {"parseInt", {S("  -0x1A")}, "-26"},
        {"parseInt", {S("  -0x1A"), N(10)}, "0"},
        {"parseInt", {S("0x1A"), N(16)}, "26"},
        {"parseInt", {S("ff"), N(16)}, "255"},
        {"parseInt", {S("12"), N(1)}, "NaN"},
        {"parseInt", {S("12"), N(37)}, "NaN"},
        {"parseInt", {S("4294967297")}, "1"},
        {"parseInt", {S("2147483648")}, "-2147483648"},
        {"parseInt", {S("")}, "NaN"},
        {"parseInt", {S("\v1")}, "NaN"},
        {"parseInt",
         {S("\xE2\x80\xA8"
            "7z")},
         "7"},
        {"parseInt", {S("z"), N(36)}, "35"},
        {"parseInt", {}, "NaN"},
        {"parseInt", {N(12.9)}, "12"},
        {"parseFloat", {S("3.5abc")}, "3.5"},
        {"parseFloat", {S(".5")}, "0.5"},
        {"parseFloat", {S("Infinity")}, "NaN"},
        {"parseFloat", {S("1e999")}, "NaN"},
        {"parseFloat", {S("1e-400")}, "0"},
        {"parseFloat", {S(" \t-1.5e2x")}, "-150"},
        {"parseFloat", {S("0x10")}, "0"},
        {"parseFloat", {S("1e")}, "1"},
        {"parseFloat", {S("nan")}, "NaN"},
        {"parseFloat", {}, "NaN"},
    };
    // parseFloat keeps the longest prefix that is a number: "1e" falls back to 1 because its
    // exponent has no digits, and "0x10" ends after the 0. Overflow (1e999) gives NaN and not
    // infinity, underflow (1e-400) gives 0, and the words Infinity and nan are not recognised. A
    // missing argument reads as undefined, hence true from isNaN and false from isFinite.
    for (const auto& row : rows) {
        const std::vector<JsArg>& a = row.arguments;
        // The braced argument list is chosen by count, for none, one or two; a third argument in a
        // row would be left out of the call.
        const std::string text = a.empty()       ? CallMember(G("global"), row.member, {})
                                 : a.size() == 1 ? CallMember(G("global"), row.member, {a[0]})
                                                 : CallMember(G("global"), row.member, {a[0], a[1]});
        EXPECT_EQ(text, row.expected) << row.member << " " << (a.empty() || a[0].text == nullptr ? "" : a[0].text);
    }
    // The sign multiplies an integer: "-0" with radix 10 is +0.
    Held parseInt(MakeValue(G("parseInt")));
    Held text(make_string("-0x1A"));
    Held ten(make_real(10));
    RValue arguments[2] = {text.v, ten.v};
    Held zero(make_undefined());
    // Called directly to get at the number itself, since the texts compared in the table could
    // hide a negative zero.
    JS_Call(global, zero.v, JS_ObjectOf(parseInt.v), 2, arguments);
    EXPECT_EQ(zero.v.real, 0);
    // Needed next to the comparison with 0, which -0 would pass as well.
    EXPECT_FALSE(std::signbit(zero.v.real));
    Held bare(NewObject());
    // Without a prototype the object inherits neither toString nor valueOf, so its conversion to
    // text fails and the function reports its own message.
    JS_ObjectOf(bare.v)->m_prototype = nullptr;
    EXPECT_EQ(CallMemberOf(JS_ObjectValue(global), "parseInt", {bare.v}),
              "throws TypeError: parseInt expects a string as the first argument");
    EXPECT_EQ(CallMemberOf(JS_ObjectValue(global), "parseFloat", {bare.v}),
              "throws TypeError: parseFloat expects a string as the first argument");
    EXPECT_TRUE(std::isnan(ScriptStdGlobal_Number(CallMember(G("global"), "parseFloat", {S("-")}))));
}

TEST_F(ScriptStdGlobal, EveryUnimplementedMemberThrowsTheReferenceError) {
    // The members are called without arguments, so the error comes from the stub itself and not
    // from a refused argument.
    const struct {
        const char* receiver;
        const char* member;
    } members[] = {
        {"Function.prototype", "bind"},
        {"String.prototype", "match"},
        {"String.prototype", "search"},
        {"String.prototype", "toLocaleLowerCase"},
        {"String.prototype", "toLocaleUpperCase"},
        {"RegExp.prototype", "toString"},
        {"RegExp.prototype", "exec"},
        {"RegExp.prototype", "test"},
        {"global", "RegExp"},
        {"global", "decodeURI"},
        {"global", "decodeURIComponent"},
        {"global", "encodeURI"},
        {"global", "encodeURIComponent"},
    };
    for (const auto& m : members)
        EXPECT_EQ(CallMember(G(m.receiver), m.member, {}), "throws ReferenceError: unimplemented function")
            << m.receiver << "." << m.member;
    // The RegExp constructor's construct operation is the same stub; its prototype is plain.
    Held regExp(MakeValue(G("RegExp")));
    // The stub is recognised by its address, as the construct operation cannot be reached by
    // calling a member by name.
    EXPECT_EQ(JS_InternalPointer(JS_ObjectOf(regExp.v), JS_INTERNAL_CONSTRUCT),
              reinterpret_cast<void*>(&JS_Unimplemented));
    Held className(MakeValue(G("RegExp.prototype.[[Class]]")));
    EXPECT_EQ(Text(className.v), "RegExp");
    EXPECT_EQ(JS_ObjectOf(*JS_ObjectOf(regExp.v)->PeekSlotRef(JS_SLOT_PROTOTYPE)), g_JSRegExpPrototype);
    // And the 42 Date members (toISOString aside).
    Held datePrototype(MakeValue(G("Date.prototype")));
    int stubs = 0;
    // Walks the prototype's own variables and counts the functions whose native pointer is the
    // stub. toISOString has a routine of its own and so drops out of the count.
    for (CVariableListNode* node = JS_ObjectOf(datePrototype.v)->Variables()->Head(); node != nullptr;
         node = node->listNext) {
        // A value that holds no object gives null here and is passed over before its internal
        // pointer is asked for.
        const ZOObjectBase* member = JS_ObjectOf(node->value);
        if (member != nullptr &&
            JS_InternalPointer(member, JS_INTERNAL_CALL_CPP) == reinterpret_cast<void*>(&JS_Unimplemented))
            ++stubs;
    }
    EXPECT_EQ(stubs, 42);
}

TEST_F(ScriptStdGlobal, TheSetUpsBindingsInOrderWithTheirBits) {
    std::vector<std::string> names;
    std::vector<uint32_t> bits;
    // The list runs from the newest binding to the oldest. Inserting each one at the front of the
    // vectors turns that round into the order in which the set-up made them.
    for (CVariableListNode* node = global->Variables()->Head(); node != nullptr; node = node->listNext) {
        const std::string name = vm_test::TextOf(node->key);
        // Names beginning with "[[" are internal properties and no bindings of the set-up.
        if (name.rfind("[[", 0) == 0) continue;
        names.insert(names.begin(), name);
        // Inserted in the same way as the name, so that names[i] and bits[i] belong to the same
        // binding.
        bits.insert(bits.begin(), node->value.flags);
    }
    // clang-format off
    const std::vector<std::string> expected = {
        "Function",  "undefined",      "NaN",         "Infinity",  "isNaN",     "isFinite",
        "parseInt",  "parseFloat",     "decodeURI",   "decodeURIComponent", "encodeURI", "encodeURIComponent",
        "vt",        "global",         "Object",      "Array",     "String",    "Math",
        "Boolean",   "EvalError",      "RangeError",  "ReferenceError", "SyntaxError", "URIError",
        "Number",    "Date",           "RegExp",      "JSON"};
    // clang-format on
    // "Error" and "TypeError" are variables of the test's programs: they live in their slots.
    EXPECT_EQ(names, expected);
    // Bounded by both vectors, because the comparison of the names does not stop the test when it
    // fails.
    for (size_t i = 0; i < names.size() && i < bits.size(); ++i) {
        // Indexes 4 to 11 are isNaN to encodeURIComponent in the list above; a binding added
        // before them shifts this range.
        const bool function = i >= 4 && i <= 11;
        const bool link = names[i] == "vt" || names[i] == "global";
        EXPECT_EQ(bits[i], function ? JS_ATTR_HIDDEN : (link ? JS_ATTR_ENUMERABLE : JS_ATTR_NONE)) << names[i];
    }
    // The lookup by name covers slots too, so it finds what the walk over the variable list passed
    // by.
    ASSERT_NE(JS_PropertyCell(global, "Error", false), nullptr);
    EXPECT_NE(JS_ObjectOf(*JS_PropertyCell(global, "Error", false)), nullptr);
    Held self(MakeValue(G("global")));
    EXPECT_EQ(JS_ObjectOf(self.v), global);
    EXPECT_EQ(global->m_prototype, g_JSObjectPrototype);
    // A name is looked for on the global object first and then on the built-ins object, where the
    // chain ends with a null link.
    EXPECT_EQ(global->ScopeLink(), g_JSBuiltinsObject);
    EXPECT_EQ(g_JSBuiltinsObject->m_prototype, g_JSObjectPrototype);
    EXPECT_EQ(g_JSBuiltinsObject->ScopeLink(), nullptr);
    // The global object inherits hasOwnProperty.
    Held name(make_string("vt"));
    EXPECT_EQ(CallMemberOf(JS_ObjectValue(global), "hasOwnProperty", {name.v}), "true");
}

TEST_F(ScriptStdGlobal, TheBuiltinsObjectListsFunctionsConstantsAndGlobalVariables) {
    // Noted before anything is added, so that the end of the test empties only tables this test
    // was the first to fill.
    const bool noConstants = Code_Constant_Count() == 0;
    const bool noVariables = Variable_BuiltIn_Count() == 0;
    Code_Constant_AddReal("c_answer", 42);
    // Left on the built-ins object, a constant of this name would stand beside the "global" that
    // the global object itself binds.
    Code_Constant_AddReal("global", 1);
    Variable_BuiltIn_Add("score", &ScriptStdGlobal_Score, nullptr);
    // Uses the same getter as "score", so the name alone makes the difference in what the
    // built-ins object takes over.
    Variable_BuiltIn_Add("x", &ScriptStdGlobal_Score, nullptr);
    AddBuiltin("g", &ScriptStdGlobal_ThreeArguments, 3);
    // The built-ins object is filled during the set-up, so the constants, variables and built-ins
    // have to be registered before it runs.
    JS_InitStandardObjects();
    Held vt(MakeValue(G("vt")));
    ASSERT_EQ(JS_ObjectOf(vt.v), g_JSBuiltinsObject);
    // Every registered built-in, by name, with its registered count as "length".
    for (int32_t i = 0; i < Function_Count(); ++i) {
        Held function(Property(vt.v, Function_Record(i)->name));
        ASSERT_NE(JS_ObjectOf(function.v), nullptr) << Function_Record(i)->name;
        EXPECT_TRUE(JS_IsTableBuiltinFunction(JS_ObjectOf(function.v)));
        Held length(Property(function.v, "length"));
        EXPECT_EQ(length.v.real, Function_Record(i)->argCount) << Function_Record(i)->name;
    }
    Held answer(Property(vt.v, "c_answer"));
    EXPECT_EQ(answer.v.real, 42);
    // Starts as unset, so that a lookup that finds nothing can be told from one that finds
    // undefined. Own properties alone are asked for, which keeps inherited ones out.
    Held constantGlobal(make_unset());
    JS_GetOwnProperty(JS_ObjectOf(vt.v), constantGlobal.v, "global");
    EXPECT_EQ(RValue_Kind(constantGlobal.v), VALUE_UNSET) << "a constant named global is left out";
    Held score(Property(vt.v, "score"));
    EXPECT_EQ(score.v.real, 77) << "a global built-in variable through its accessor pair";
    Held x(make_unset());
    JS_GetOwnProperty(JS_ObjectOf(vt.v), x.v, "x");
    EXPECT_EQ(RValue_Kind(x.v), VALUE_UNSET) << "an instance variable is not on the built-ins object";

    // The interpreter finds a global name the global object lacks through its scope link: the
    // function object of the built-ins object itself.
    Held found(RunProgram("push.v global.g\nret.v"));
    EXPECT_EQ(Failure(), "");
    Held onVt(Property(vt.v, "g"));
    // The same pointer means the same function object, not a second one wrapping the same routine.
    EXPECT_EQ(found.v.ptr, onVt.v.ptr);
    // Called through call.v with one argument it reads three: the two missing are undefined, not
    // the stack below the call.
    s_scriptStdGlobalKinds[0] = s_scriptStdGlobalKinds[1] = 99;
    // Two numbers lie on the stack below the one real argument, 7. A callee that read on past its
    // argument would record their kind and not undefined. The kinds were preset to 99, so
    // undefined must have been written by the call.
    Held called(RunProgram("push.d 42\nconv.d.v\npush.d 42\nconv.d.v\npush.d 7\nconv.d.v\ncall.i @@GlobalScope@@ 0\n"
                           "push.v global.g\ncall.v 1\nret.v"));
    EXPECT_EQ(Failure(), "");
    EXPECT_EQ(called.v.real, 3);
    EXPECT_EQ(s_scriptStdGlobalKinds[0], VALUE_UNDEFINED);
    EXPECT_EQ(s_scriptStdGlobalKinds[1], VALUE_UNDEFINED);
    // And through JS_Call.
    s_scriptStdGlobalKinds[0] = s_scriptStdGlobalKinds[1] = 99;
    Held seven(make_real(7));
    Held direct(make_undefined());
    // The argument block holds a single value, so JS_Call has to supply the other two itself
    // before the routine reads them.
    JS_Call(global, direct.v, JS_ObjectOf(onVt.v), 1, &seven.v);
    EXPECT_EQ(s_scriptStdGlobalKinds[1], VALUE_UNDEFINED);

    // Frees the tables only if they were empty at the start; otherwise entries that others
    // registered would go too.
    if (noConstants) Code_Constant_FreeAll();
    if (noVariables) Variable_BuiltIn_Free();
}

TEST_F(ScriptStdGlobal, ASecondSetUpLeavesNothingOfTheFirstReachable) {
    JS_InitStandardObjects();
    VM_CollectGarbage(nullptr);
    // Counted after a set-up and a collection, so the figure stands for the live objects of one
    // set-up without leftovers.
    const int32_t objects = ObjectRegistry_Count();
    ZOObjectBase* firstPrototype = g_JSObjectPrototype;
    // The first set-up's objects held by the exception and by a binding the loader added.
    JS_ThrowTypeError("stale");
    Held resource(NewObject());
    // The binding and the pending exception are two roots through which objects of the old set-up
    // could stay alive.
    JS_SetProperty(global, "resource", resource.v, JS_ATTR_ENUMERABLE);
    JS_InitStandardObjects();
    EXPECT_NE(g_JSObjectPrototype, firstPrototype);
    EXPECT_EQ(RValue_Kind(JS_CurrentException), VALUE_UNDEFINED);
    EXPECT_EQ(JS_PropertyCell(global, "resource", false), nullptr);
    VM_CollectGarbage(nullptr);
    // An equal count shows that the old built-ins, the stale error and the resource object were
    // all collected. One surviving reference into the old set would make the number grow.
    EXPECT_EQ(ObjectRegistry_Count(), objects);
    // Everything still works on the new objects.
    EXPECT_EQ(CallMember(N(255), "toString", {N(16)}), "ff");
}
