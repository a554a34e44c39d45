// Calling function objects: JS_Call of script and native functions, getters and setters, the
// arguments object, and function values called by bytecode (call.v) with their this-object.
#include "Script_TestSupport.h"

#include "core/Function_Table.h"
#include "core/Variable_Ids.h"
#include "core/vm/VM_Frame.h"
#include "core/vm/VM_Garbage.h"
#include "scriptobjects/JS_Call.h"
#include "scriptobjects/JS_Iterator.h"
#include "scriptobjects/JS_Property.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using script_test::Held;
using script_test::ScriptTest;

class ScriptCalls : public ScriptTest {
protected:
    // Calls function (x, y) { g(); return x - y; } through call.v and JS_Call and checks that its
    // arguments object serves every call.
    void ScriptCalls_GivesArgumentsBack();
    // Checks that the arguments object a call takes after another gave its object back reads as
    // one made new for it.
    void ScriptCalls_ReusedAsNew();
};

ZOObjectBase* s_callsSeenSelf = nullptr;
ZOObjectBase* s_callsSeenOther = nullptr;
int s_callsSeenCount = -1;

BUILTIN_ROUTINE(ScriptCalls_Record) {
    s_callsSeenSelf = JS_FromSelf(self);
    s_callsSeenOther = JS_FromSelf(other);
    s_callsSeenCount = argc;
    RValue_SetReal(result, 11);
}

} // namespace

TEST_F(ScriptCalls, NativeFunctionsGetTheThisObjectAsSelfAndOther) {
    Held function(Function(&ScriptCalls_Record));
    Held self(NewObject());
    Held result(make_undefined());
    RValue args[2] = {make_real(1), make_real(2)};
    EXPECT_EQ(JS_Call(JS_ObjectOf(self.v), result.v, JS_ObjectOf(function.v), 2, args), JS_CALL_DONE);
    EXPECT_EQ(result.v.real, 11);
    EXPECT_EQ(s_callsSeenSelf, JS_ObjectOf(self.v));
    EXPECT_EQ(s_callsSeenOther, JS_ObjectOf(self.v));
    EXPECT_EQ(s_callsSeenCount, 2);
    EXPECT_EQ(JS_CallValue(nullptr, result.v, make_real(3), 0, nullptr), JS_CALL_NOT_AN_OBJECT);
}

TEST_F(ScriptCalls, ATableBuiltinNeverSeesAPlainObjectAsItsInstance) {
    Held function(JS_ObjectValue(JS_NewTableBuiltinFunction(&ScriptCalls_Record, 3)));
    Held self(NewObject());
    Held result(make_undefined());
    s_callsSeenSelf = JS_ObjectOf(self.v);
    JS_Call(JS_ObjectOf(self.v), result.v, JS_ObjectOf(function.v), 0, nullptr);
    EXPECT_EQ(s_callsSeenSelf, nullptr) << "no interpreter runs: no instance";
    ZOObjectBase* instance = ZOObjectBase_Create(16, VALUE_UNSET, true);
    instance->m_objectKind = OBJECT_KIND_INSTANCE;
    JS_Call(instance, result.v, JS_ObjectOf(function.v), 0, nullptr);
    EXPECT_EQ(s_callsSeenSelf, instance) << "an instance this-object is the instance";
    // Through call.v from code that runs for an instance: the running instance.
    JS_SetProperty(global, "f", function.v, JS_ATTR_ALL);
    JS_SetProperty(global, "o", self.v, JS_ATTR_ALL);
    Held viaCall(RunText("push.v global.o\npush.v global.f\ncall.v 0\nret.v", reinterpret_cast<CInstance*>(instance)));
    EXPECT_EQ(Failure(), "");
    EXPECT_EQ(s_callsSeenSelf, instance);
    EXPECT_EQ(viaCall.v.real, 11);
    ZOObjectBase_Release(instance);
}

TEST_F(ScriptCalls, ABuiltinVariableAccessorFunctionIsNotCalledByJSCall) {
    ZOObjectBase* function = JS_CreateNativeFunction(
        [](ZOObjectBase*, int32_t, RValue& out) {
            RValue_SetReal(out, 99);
            return true;
        },
        0);
    RValue result = make_real(5);
    EXPECT_EQ(JS_Call(nullptr, result, function, 0, nullptr), JS_CALL_DONE);
    EXPECT_EQ(result.real, 5) << "left as it was";
}

TEST_F(ScriptCalls, ScriptFunctionsRunWithTheirArgumentsObject) {
    // The code reads arguments[1] through the arguments scope (-13) and the count through
    // argument_count's arguments object: slot 0 of the locals.
    const int32_t id = AddScriptCode("second", "push.v -13.1\nret.v", 3);
    Held function(ScriptTest::ScriptFunction(id));
    ASSERT_NE(JS_ObjectOf(function.v), nullptr);
    Held length(Property(function.v, "length"));
    EXPECT_EQ(length.v.real, 3);
    Held result(make_undefined());
    RValue args[2] = {make_real(10), make_real(20)};
    Held self(NewObject());
    EXPECT_EQ(JS_Call(JS_ObjectOf(self.v), result.v, JS_ObjectOf(function.v), 2, args), JS_CALL_DONE);
    EXPECT_EQ(result.v.real, 20);
}

TEST_F(ScriptCalls, TheArgumentsObjectHasTheLargerCountOfSlotsAndItsLength) {
    Held function(Function(&ScriptCalls_Record, 3));
    Held arguments(make_undefined());
    RValue one = make_real(7);
    JS_CreateArgumentsObject(arguments.v, JS_ObjectOf(function.v), 1, &one, false);
    ZOObjectBase* object = JS_ObjectOf(arguments.v);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->m_className, "Arguments");
    ZOObjectBase* store = JS_ObjectOf(*object->GetSlotRef(JS_SLOT_ELEMENTS));
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->SlotCount(), 3);
    Held first(Property(arguments.v, "0"));
    EXPECT_EQ(first.v.real, 7);
    Held second(Property(arguments.v, "1"));
    EXPECT_EQ(RValue_Kind(second.v), VALUE_UNDEFINED);
    Held length(Property(arguments.v, "length"));
    EXPECT_EQ(length.v.real, 1);
    Held callee(Property(arguments.v, "callee"));
    EXPECT_EQ(callee.v.ptr, function.v.ptr);
    Put(arguments.v, "5", make_real(55));
    Held fifth(Property(arguments.v, "5"));
    EXPECT_EQ(fifth.v.real, 55) << "element 5 of a store of 3";
    Held stillOne(Property(arguments.v, "length"));
    EXPECT_EQ(stillOne.v.real, 1);
    Held strict(make_undefined());
    JS_CreateArgumentsObject(strict.v, JS_ObjectOf(function.v), 1, &one, true);
    Held noCallee(Property(strict.v, "callee"));
    EXPECT_EQ(RValue_Kind(noCallee.v), VALUE_UNSET);
}

TEST_F(ScriptCalls, CallValueRunsAScriptWithItsThisAsSelf) {
    // function () { return this.a; } called as o.f() through call.v.
    const int32_t id = AddScriptCode("method", "call.i @@This@@ 0\npush.v stacktop.a\nret.v");
    Held function(ScriptTest::ScriptFunction(id));
    Held object(NewObject());
    Put(object.v, "a", make_real(31));
    JS_SetProperty(global, "f", function.v, JS_ATTR_ALL);
    JS_SetProperty(global, "o", object.v, JS_ATTR_ALL);
    Held result(RunProgram("push.v global.o\npush.v global.f\ncall.v 0\nret.v"));
    EXPECT_EQ(Failure(), "");
    EXPECT_EQ(result.v.real, 31);
    Held notCallable(RunProgram("push.v global.o\npush.v global.o\ncall.v 0\nret.v"));
    EXPECT_EQ(Failure(), "Unable to find a handler for exception TypeError: Invalid callv target #1");
}

TEST_F(ScriptCalls, CallValueGivesAScriptItsArgumentsObject) {
    // function (x, y) { return arguments[1]; } called as o.f(5, 6): the arguments object is
    // local slot 0, its element store slot 1.
    const int32_t id = AddScriptCode("pick", "push.v -13.1\nret.v", 2);
    Held function(ScriptTest::ScriptFunction(id));
    Held object(NewObject());
    JS_SetProperty(global, "f", function.v, JS_ATTR_ALL);
    JS_SetProperty(global, "o", object.v, JS_ATTR_ALL);
    Held result(
        RunProgram("push.d 6\nconv.d.v\npush.d 5\nconv.d.v\npush.v global.o\npush.v global.f\ncall.v 2\nret.v"));
    EXPECT_EQ(Failure(), "");
    EXPECT_EQ(result.v.real, 6);
}

TEST_F(ScriptCalls, GettersAndSettersOfScriptFunctions) {
    const int32_t getterId = AddScriptCode("getter", "push.d 8\nret.d");
    // The setter stores its argument into global b.
    const int32_t setterId = AddScriptCode("setter", "push.v -13.0\npop.v.v global.b\npush.d 0\nret.d", 1);
    Held getter(ScriptTest::ScriptFunction(getterId));
    Held setter(ScriptTest::ScriptFunction(setterId));
    ZOObjectBase* pair = ZOObjectBase_Create(2, VALUE_UNSET, false);
    pair->m_objectKind = JS_CLASS_KIND_ACCESSOR;
    *pair->GetSlotRef(0) = make_object_value(VALUE_ACCESSOR, JS_ObjectOf(getter.v));
    *pair->GetSlotRef(1) = make_object_value(VALUE_ACCESSOR, JS_ObjectOf(setter.v));
    Held object(NewObject());
    JS_SetObjectProperty(JS_ObjectOf(object.v), "zz", pair, JS_ATTR_ALL);
    Held read(Property(object.v, "zz"));
    EXPECT_EQ(read.v.real, 8);
    Put(object.v, "zz", make_real(4));
    EXPECT_EQ(global->Slots()[script_test::IdOf("b") - 100000].real, 4);
}

TEST_F(ScriptCalls, TheRelationalResultIsANumberTheInterpreterReads) {
    struct Case {
        const char* left;
        const char* right;
        const char* kind;
        bool truth;
    } cases[] = {
        {"push.s \"10\"\nconv.s.v", "push.s \"9\"\nconv.s.v", "7", true}, // "10" < "9" as texts
        {"push.d 10\nconv.d.v", "push.s \"9\"\nconv.s.v", "7", false},
        {"push.d 1\nconv.d.v", "push.v -14.a\ncall.i @@typeof@@ 1\ncall.i @@delete@@ 1", "7", false}, // NaN
        {"push.d 5\nconv.d.v", "push.d 5\nconv.d.v", "9", true},                                      // <=
        {"push.d 6\nconv.d.v", "push.d 5\nconv.d.v", "8", true},                                      // >
    };
    for (const Case& c : cases) {
        Held result(RunProgram(std::string(c.left) + "\n" + c.right + "\nset.v.v " + c.kind + "\nconv.b.v\nret.v"));
        EXPECT_EQ(Failure(), "") << c.left << " " << c.right;
        EXPECT_EQ(result.v.real, c.truth ? 1 : 0) << c.left << " " << c.right;
    }
}

TEST_F(ScriptCalls, AFailedComparisonIsThrownOnce) {
    // An object without a prototype has no valueOf or toString: no primitive.
    ZOObjectBase* bare = JS_NewPlainObject();
    bare->m_prototype = nullptr;
    RValue_Assign(*global->GetSlotRef(script_test::IdOf("o") - vm_test::kSlot0), JS_ObjectValue(bare));
    Held result(RunProgram("push.v global.o\npush.d 1\nconv.d.v\nset.v.v 7\nconv.b.v\nret.v"));
    EXPECT_EQ(
        Failure(),
        "Unable to find a handler for exception TypeError: Comparison failed to convert left argument to primitive "
        "value.");
}

namespace {

// The names of an object's own properties, internal ones included, as the iterator lists them.
std::vector<std::string> ScriptCalls_AllNames(ZOObjectBase* object) {
    std::vector<std::string> names;
    JS_PropertyIterator iterator;
    iterator.Init(object, 0);
    iterator.includeInternalNames = true;
    Held name(make_undefined());
    while (iterator.Next(name.v)) names.push_back(ScriptTest::Text(name.v));
    return names;
}

// Runs the function with the numbers as arguments through JS_Call; the result's number.
double ScriptCalls_Run(const RValue& function, std::vector<double> numbers) {
    std::vector<RValue> args;
    for (double number : numbers) args.push_back(make_real(number));
    Held result(make_undefined());
    JS_Call(nullptr, result.v, JS_ObjectOf(function), static_cast<int>(args.size()),
            args.empty() ? nullptr : args.data());
    return RValue_Kind(result.v) == VALUE_REAL ? result.v.real : -1e300;
}

} // namespace

TEST_F(ScriptCalls, AnArgumentsObjectNothingKeptGoesBackWhenItsCallEnds) {
    // function (x, y) { return x - y; }: its arguments object and element store are read only
    // through the arguments scope, so each call gives them back at once: 200 calls leave at most
    // two objects more than there were, none waiting for the next collection.
    const int32_t id = AddScriptCode("difference", "push.v -13.0\npush.v -13.1\nsub.v.v\nret.v", 2);
    Held function(ScriptTest::ScriptFunction(id));
    EXPECT_EQ(ScriptCalls_Run(function.v, {9, 4}), 5);
    const int32_t objects = ObjectRegistry_Count();
    for (int i = 0; i < 200; ++i) ASSERT_EQ(ScriptCalls_Run(function.v, {i * 2.0, static_cast<double>(i)}), i);
    EXPECT_LE(ObjectRegistry_Count(), objects + 2);
    // Through call.v from bytecode the same: the interpreter releases the locals, and with them
    // the arguments object.
    JS_SetProperty(global, "f", function.v, JS_ATTR_ALL);
    Held called(
        RunProgram("push.d 3\nconv.d.v\npush.d 10\nconv.d.v\npush.v global.f\npush.v global.f\ncall.v 2\nret.v"));
    EXPECT_EQ(Failure(), "");
    EXPECT_EQ(called.v.real, 7);
    const int32_t afterOne = ObjectRegistry_Count();
    for (int i = 0; i < 50; ++i) {
        Held again(
            RunProgram("push.d 3\nconv.d.v\npush.d 10\nconv.d.v\npush.v global.f\npush.v global.f\ncall.v 2\nret.v"));
        ASSERT_EQ(again.v.real, 7);
    }
    EXPECT_LE(ObjectRegistry_Count(), afterOne + 2);
}

TEST_F(ScriptCalls, AnArgumentsObjectTheScriptKeepsOutlivesItsCall) {
    // function (x) { a = arguments; return x; } keeps its arguments object in global a; later
    // calls, given-back objects and a collection leave it as it was.
    const int32_t keepId = AddScriptCode("keep", "push.v local.100000\npop.v.v global.a\npush.v -13.0\nret.v", 1);
    const int32_t plainId = AddScriptCode("plain", "push.v -13.0\nret.v", 1);
    Held keep(ScriptTest::ScriptFunction(keepId));
    Held plain(ScriptTest::ScriptFunction(plainId));
    // The collection below keeps what the global object holds.
    JS_SetProperty(global, "f", keep.v, JS_ATTR_ALL);
    JS_SetProperty(global, "g", plain.v, JS_ATTR_ALL);
    EXPECT_EQ(ScriptCalls_Run(plain.v, {1}), 1);
    EXPECT_EQ(ScriptCalls_Run(keep.v, {41}), 41);
    const RValue kept = *global->GetSlotRef(script_test::IdOf("a") - vm_test::kSlot0);
    ASSERT_NE(JS_ObjectOf(kept), nullptr);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ScriptCalls_Run(plain.v, {100.0 + i}), 100 + i);
    VM_CollectGarbage(nullptr);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ScriptCalls_Run(plain.v, {200.0 + i}), 200 + i);
    ZOObjectBase* arguments = JS_ObjectOf(*global->GetSlotRef(script_test::IdOf("a") - vm_test::kSlot0));
    ASSERT_EQ(arguments, JS_ObjectOf(kept));
    EXPECT_GE(arguments->m_registryIndex, 0) << "still a live object";
    EXPECT_STREQ(arguments->m_className, "Arguments");
    Held first(Property(kept, "0"));
    EXPECT_EQ(first.v.real, 41);
    Held length(Property(kept, "length"));
    EXPECT_EQ(length.v.real, 1);
    Held callee(Property(kept, "callee"));
    EXPECT_EQ(callee.v.ptr, keep.v.ptr);
}

TEST_F(ScriptCalls, AGivenBackArgumentsObjectServesTheNextCallAsANewOneWould) {
    ScriptCalls_ReusedAsNew();
}

TEST_F(ScriptCalls, AGivenBackArgumentsObjectWithItsNamesInVariableSlotsServesAsANewOneWould) {
    Variable_SetName("length", SCOPE_SELF, 16);
    Variable_SetName("callee", SCOPE_SELF, 17);
    ScriptCalls_ReusedAsNew();
}

void ScriptCalls::ScriptCalls_ReusedAsNew() {
    // The kept object of a call after a given-back one, beside one made new for the same call.
    const int32_t keepId = AddScriptCode("keep2", "push.v local.100000\npop.v.v global.a\npush.v -13.1\nret.v", 3);
    const int32_t plainId = AddScriptCode("plain2", "push.v -13.0\nret.v", 1);
    Held keep(ScriptTest::ScriptFunction(keepId));
    Held plain(ScriptTest::ScriptFunction(plainId));
    EXPECT_EQ(ScriptCalls_Run(plain.v, {1, 2, 3, 4}), 1);
    EXPECT_EQ(ScriptCalls_Run(keep.v, {7, 8}), 8);
    ZOObjectBase* reused = JS_ObjectOf(*global->GetSlotRef(script_test::IdOf("a") - vm_test::kSlot0));
    ASSERT_NE(reused, nullptr);
    Held fresh(make_undefined());
    RValue args[2] = {make_real(7), make_real(8)};
    JS_CreateArgumentsObject(fresh.v, JS_ObjectOf(keep.v), 2, args, false);
    ZOObjectBase* made = JS_ObjectOf(fresh.v);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made, reused);
    EXPECT_EQ(ScriptCalls_AllNames(reused), ScriptCalls_AllNames(made));
    EXPECT_EQ(reused->m_flags & OBJECT_FLAG_EXTENSIBLE, made->m_flags & OBJECT_FLAG_EXTENSIBLE);
    EXPECT_EQ(reused->m_prototype, made->m_prototype);
    EXPECT_EQ(JS_ElementStoreOf(reused)->SlotCount(), 3) << "the function's length, above the count";
    for (const char* name : {"0", "1", "2", "length", "callee", "[[Delete]]", "[[DefineOwnProperty]]"}) {
        Held a(make_unset());
        Held b(make_unset());
        JS_GetOwnProperty(reused, a.v, name);
        JS_GetOwnProperty(made, b.v, name);
        EXPECT_EQ(RValue_Kind(a.v), RValue_Kind(b.v)) << name;
        EXPECT_EQ(a.v.i64, b.v.i64) << name;
        EXPECT_EQ(a.v.flags, b.v.flags) << name;
    }
}

namespace {

// The arguments object of the script call under way (slot 0 of its locals), noted without
// making a value of it.
ZOObjectBase* s_callsNotedArguments = nullptr;
BUILTIN_ROUTINE(ScriptCalls_NoteArguments) {
    const VMFrame* frame = g_pCurrentVMFrame;
    const RValue* slot = frame != nullptr && frame->locals != nullptr ? frame->locals->PeekSlotRef(0) : nullptr;
    s_callsNotedArguments = slot != nullptr ? JS_ObjectOf(*slot) : nullptr;
    RValue_SetReal(result, 0);
}

// f(10, 3) through call.v.
const char* const kScriptCallsCallF =
    "push.d 3\nconv.d.v\npush.d 10\nconv.d.v\npush.v global.f\npush.v global.f\ncall.v 2\nret.v";

} // namespace

TEST_F(ScriptCalls, ABytecodeCallGivesItsArgumentsObjectToTheNextCall) {
    // function (x, y) { g(); return x - y; }, g noting the arguments object, called through
    // call.v: the object its call gives back serves the next call, from bytecode or from JS_Call,
    // so a bytecode call does not make a new one of its own.
    ScriptCalls_GivesArgumentsBack();
}

TEST_F(ScriptCalls, AnArgumentsObjectWithItsNamesInVariableSlotsIsGivenBackToo) {
    // A game with "length" and "callee" among its variable names: the arguments object holds them
    // in its variable slots, not in nodes, and is still kept for the next call, from bytecode or
    // from JS_Call.
    Variable_SetName("length", SCOPE_SELF, 16);
    Variable_SetName("callee", SCOPE_SELF, 17);
    ScriptCalls_GivesArgumentsBack();
}

void ScriptCalls::ScriptCalls_GivesArgumentsBack() {
    const int32_t id = AddScriptCode(
        "noted", "push.v global.g\npush.v global.g\ncall.v 0\npopz.v\npush.v -13.0\npush.v -13.1\nsub.v.v\nret.v", 2);
    Held function(ScriptTest::ScriptFunction(id));
    Held note(Function(&ScriptCalls_NoteArguments));
    JS_SetProperty(global, "f", function.v, JS_ATTR_ALL);
    JS_SetProperty(global, "g", note.v, JS_ATTR_ALL);
    Held first(RunProgram(kScriptCallsCallF));
    ASSERT_EQ(Failure(), "");
    EXPECT_EQ(first.v.real, 7);
    ZOObjectBase* arguments = s_callsNotedArguments;
    ASSERT_NE(arguments, nullptr);
    // Given back whole: still registered, without its element store and callee.
    ASSERT_GE(arguments->m_registryIndex, 0);
    EXPECT_EQ(ObjectRegistry_Get(arguments->m_registryIndex), arguments);
    EXPECT_STREQ(arguments->m_className, "Arguments");
    EXPECT_EQ(JS_ElementStoreOf(arguments), nullptr);
    const int32_t objects = ObjectRegistry_Count();
    for (int i = 0; i < 5; ++i) {
        s_callsNotedArguments = nullptr;
        Held again(RunProgram(kScriptCallsCallF));
        ASSERT_EQ(again.v.real, 7);
        EXPECT_EQ(s_callsNotedArguments, arguments) << "call " << i;
    }
    EXPECT_LE(ObjectRegistry_Count(), objects + 1);
    s_callsNotedArguments = nullptr;
    EXPECT_EQ(ScriptCalls_Run(function.v, {20, 5}), 15);
    EXPECT_EQ(s_callsNotedArguments, arguments) << "JS_Call takes the same object";
}

TEST_F(ScriptCalls, AnArgumentsObjectABytecodeCallKeepsIsNotGivenBack) {
    // function (x) { a = arguments; return x; } called through call.v keeps its object in global
    // a; the calls after it have objects of their own and leave it as it was.
    const int32_t keepId = AddScriptCode("keep3", "push.v local.100000\npop.v.v global.a\npush.v -13.0\nret.v", 1);
    const int32_t notedId = AddScriptCode(
        "noted3", "push.v global.g\npush.v global.g\ncall.v 0\npopz.v\npush.v -13.0\npush.v -13.1\nsub.v.v\nret.v", 2);
    Held keep(ScriptTest::ScriptFunction(keepId));
    Held noted(ScriptTest::ScriptFunction(notedId));
    Held note(Function(&ScriptCalls_NoteArguments));
    JS_SetProperty(global, "f", noted.v, JS_ATTR_ALL);
    JS_SetProperty(global, "g", note.v, JS_ATTR_ALL);
    JS_SetProperty(global, "o", keep.v, JS_ATTR_ALL);
    Held before(RunProgram(kScriptCallsCallF));
    Held kept(RunProgram("push.d 41\nconv.d.v\npush.v global.o\npush.v global.o\ncall.v 1\nret.v"));
    ASSERT_EQ(Failure(), "");
    EXPECT_EQ(kept.v.real, 41);
    const RValue held = *global->GetSlotRef(script_test::IdOf("a") - vm_test::kSlot0);
    ZOObjectBase* arguments = JS_ObjectOf(held);
    ASSERT_NE(arguments, nullptr);
    for (int i = 0; i < 5; ++i) {
        Held again(RunProgram(kScriptCallsCallF));
        ASSERT_EQ(again.v.real, 7);
        EXPECT_NE(s_callsNotedArguments, arguments) << "call " << i;
    }
    EXPECT_STREQ(arguments->m_className, "Arguments");
    Held element(Property(held, "0"));
    EXPECT_EQ(element.v.real, 41);
    Held length(Property(held, "length"));
    EXPECT_EQ(length.v.real, 1);
    Held callee(Property(held, "callee"));
    EXPECT_EQ(callee.v.ptr, keep.v.ptr);
}

namespace {

// What a native read: its count and the kinds of the first `length` values it was handed; it
// then leaves a number in its first argument.
std::vector<uint32_t> s_callsReadKinds;
int s_callsReadCount = -1;
BUILTIN_ROUTINE(ScriptCalls_ReadAll) {
    s_callsReadCount = argc;
    s_callsReadKinds.clear();
    for (int i = 0; i < 40; ++i) s_callsReadKinds.push_back(RValue_Kind(args[i]));
    RValue_Free(args[0]);
    args[0] = make_real(99);
    RValue_SetReal(result, 1);
}

} // namespace

TEST_F(ScriptCalls, ANativeReadsItsLengthOfArgumentsWhateverTheCallGives) {
    // JS_Call (and getters and setters through it) hands a native at least its "length" of
    // values, undefined past the call's own, with the call's own count; what the native leaves in
    // the arguments is the caller's.
    Held function(Function(&ScriptCalls_ReadAll, 40));
    struct Row {
        int given;
        bool noArray;
    } rows[] = {{0, true}, {0, false}, {1, false}, {2, false}, {39, false}, {40, false}, {41, false}};
    for (const Row& row : rows) {
        std::vector<RValue> args;
        for (int i = 0; i < row.given; ++i) args.push_back(make_string("given"));
        if (args.empty()) args.push_back(make_unset());
        Held result(make_undefined());
        JS_Call(nullptr, result.v, JS_ObjectOf(function.v), row.given, row.noArray ? nullptr : args.data());
        EXPECT_EQ(result.v.real, 1) << row.given;
        EXPECT_EQ(s_callsReadCount, row.given);
        ASSERT_EQ(s_callsReadKinds.size(), 40u);
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(s_callsReadKinds[static_cast<size_t>(i)], i < row.given ? VALUE_STRING : VALUE_UNDEFINED)
                << row.given << " given, argument " << i;
        if (row.given > 0) {
            EXPECT_EQ(args[0].real, 99) << "the native's value is the caller's: " << row.given;
        }
        for (RValue& value : args) RValue_Free(value);
    }
}
