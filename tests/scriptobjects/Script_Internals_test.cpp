// The compiler's internal functions as bytecode calls them: typeof, new and constructors,
// instanceof, object and array literals, accessor pairs, delete, function objects of scripts,
// the value hooks, for-in, test failures, and the hooks without script-object mode.
#include "Script_TestSupport.h"

#include "builtins/Builtin_Families.h"
#include "builtins/Builtin_Register.h"
#include "core/Function_Table.h"
#include "scriptobjects/JS_Array.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Internals.h"
#include "scriptobjects/JS_Library.h"
#include "scriptobjects/JS_Property.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using script_test::Held;
using script_test::ScriptTest;

// Runs short bytecode programs that call the @@...@@ hooks and checks the returned value, the
// global slots or the failure text. Arguments are pushed last first, so the value pushed just
// before a call is the hook's first argument; many expectations here rest on that order. A script
// exception that no handler takes shows up in Failure() with a fixed prefix, while a hook's own
// fatal error shows its text alone. Globals set from C++ or by a program are how values pass
// between the two sides.
class ScriptHooks : public ScriptTest {};

// A minimal native routine, used where a test needs some function value; what it returns is not
// checked.
BUILTIN_ROUTINE(ScriptHooks_Native) {
    RValue_SetReal(result, 1);
}

} // namespace

TEST_F(ScriptHooks, EveryHookIsRegisteredUnderItsNameWithItsCountAndItsFunction) {
    const FamilyTable family = Family_ScriptInternals();
    // The family rows and the hook list are compared index by index below, so unequal lengths must
    // stop the test before the loop.
    ASSERT_EQ(family.count, JS_InternalFunctions().size());
    EXPECT_EQ(family.count, 24u);
    for (size_t i = 0; i < family.count; ++i) {
        const JS_InternalFunction& hook = JS_InternalFunctions()[i];
        EXPECT_STREQ(family.rows[i].name, hook.name) << "row " << i;
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(hook.name, &id)) << hook.name;
        const RFunction* record = Function_Record(id);
        ASSERT_NE(record, nullptr) << hook.name;
        // Comparing the pointers catches two hooks bound to each other's functions, which names
        // and argument counts alone could miss.
        EXPECT_EQ(record->function, hook.function) << hook.name << " is bound to its own function";
        EXPECT_EQ(record->argCount, hook.argCount) << hook.name;
        EXPECT_EQ(record->flag, 1) << hook.name;
    }
}

TEST_F(ScriptHooks, TypeofNamesEveryKind) {
    Held function(Function(&ScriptHooks_Native));
    // The function is put on the global object so that bytecode can push it as global.f.
    JS_SetProperty(global, "f", function.v, JS_ATTR_ALL);
    struct Case {
        const char* push;
        const char* expected;
    } cases[] = {
        {"push.d 1\nconv.d.v", "number"},     {"push.s \"x\"\nconv.s.v", "string"},
        {"push.v -14.a", "undefined"},        {"call.i @@NewObject@@ 0", "object"},
        {"push.v global.f", "function"},      {"call.i @@Null@@ 0", "object"},
        {"push.b true\nconv.b.v", "boolean"}, {"call.i @@NewVTLArray@@ 0", "[[unknown]]"},
    };
    // Each snippet leaves one value on the stack for typeof. Null answers "object", as in
    // JavaScript, and a language array, which is no script object, answers "[[unknown]]".
    for (const Case& c : cases) {
        Held result(RunProgram(std::string(c.push) + "\ncall.i @@typeof@@ 1\nret.v"));
        EXPECT_EQ(Failure(), "") << c.push;
        EXPECT_EQ(vm_test::TextOf(result.v), c.expected) << c.push;
    }
}

// The constructor writes a = 5 to its `this` and then returns a different, empty object. Reading 5
// from the result shows that `new` gave back the object it made and ignored the returned one.
TEST_F(ScriptHooks, NewMakesTheObjectEvenWhenTheConstructorReturnsAnother) {
    // function T() { this.a = 5; return {}; }
    AddScriptCode("T", R"(
            push.d 5
            conv.d.v
            call.i @@This@@ 0
            pop.v.v stacktop.a
            call.i @@NewObject@@ 0
            ret.v
        )");
    // 100000 is the id of the first script, here T. Its function object goes through global.f so
    // that `new` and instanceof get the same one, and global.b keeps the instanceof answer while
    // the program returns o.a.
    Held result(RunProgram(R"(
            push.i 100000
            conv.i.v
            call.i @@script_ref@@ 1
            pop.v.v global.f
            push.v global.f
            call.i @@new@@ 1
            pop.v.v global.o
            push.v global.o
            push.v global.f
            call.i @@instanceof@@ 2
            pop.v.v global.b
            push.v global.o
            push.v stacktop.a
            ret.v
        )"));
    EXPECT_EQ(Failure(), "");
    EXPECT_EQ(result.v.real, 5) << "the new object got a = 5";
    EXPECT_EQ(global->Slots()[script_test::IdOf("b") - 100000].kind, VALUE_BOOL);
    EXPECT_EQ(global->Slots()[script_test::IdOf("b") - 100000].real, 1) << "o instanceof T";
    // Instance-variable ids start at 100000, so the id minus 100000 is the slot index on the
    // global object.
    ZOObjectBase* function = JS_ObjectOf(global->Slots()[script_test::IdOf("f") - 100000]);
    ASSERT_NE(function, nullptr);
    EXPECT_STREQ(function->m_className, "Function");
    EXPECT_EQ(function->m_prototype, g_JSFunctionPrototype);
    ZOObjectBase* prototype = JS_ObjectOf(*function->GetSlotRef(JS_SLOT_PROTOTYPE));
    ASSERT_NE(prototype, nullptr);
    Held constructor(make_undefined());
    JS_GetValue(prototype, constructor.v, "constructor");
    EXPECT_EQ(constructor.v.ptr, function) << "its prototype's constructor is the function";
}

// Pushing -14.a gives a value that does not exist, which yields a ReferenceError, while a value of
// the wrong type yields a TypeError. The last case shows that a number on the left of instanceof
// is allowed as long as the right side is a constructor.
TEST_F(ScriptHooks, NewAndInstanceofThrowTheirErrors) {
    struct Case {
        const char* program;
        const char* exception;
    } cases[] = {
        {"call.i @@new@@ 0", "TypeError: Trying to construct something which isn't an object"},
        {"push.d 1\nconv.d.v\ncall.i @@new@@ 1", "TypeError: Trying to construct something which isn't an object"},
        {"push.v -14.a\ncall.i @@new@@ 1", "ReferenceError: Trying to find a constructor which does not exist"},
        {"call.i @@NewObject@@ 0\ncall.i @@new@@ 1", "TypeError: Trying to construct something that isn't a function"},
        {"push.v -14.a\npush.v -14.a\ncall.i @@instanceof@@ 2", "ReferenceError: lhs of instanceof does not exist"},
        {"push.d 1\nconv.d.v\npush.v -14.a\ncall.i @@instanceof@@ 2",
         "ReferenceError: rhs of instanceof does not exist"},
        {"push.d 1\nconv.d.v\npush.d 2\nconv.d.v\ncall.i @@instanceof@@ 2",
         "TypeError: Trying to look for instances of something which isn't an object"},
        {"push.d 1\nconv.d.v\npush.v global.Error\ncall.i @@instanceof@@ 2", ""},
    };
    for (const Case& c : cases) {
        Held result(RunProgram(std::string(c.program) + "\nret.v"));
        // An empty exception text in the table stands for a program that must run without failure,
        // so the prefix is left off.
        const std::string expected =
            c.exception[0] != '\0' ? std::string("Unable to find a handler for exception ") + c.exception : "";
        EXPECT_EQ(Failure(), expected) << c.program;
    }
}

// Read in argument order the pairs are a = 3, zz = 1, zz = 2, the reverse of the pushes. So 2 is
// the later value of "zz", the one the lookup must find.
TEST_F(ScriptHooks, ObjectLiteralsKeepEveryPairAndRefuseAnOddCount) {
    Held result(RunProgram(R"(
            push.d 2
            conv.d.v
            push.s "zz"
            conv.s.v
            push.d 1
            conv.d.v
            push.s "zz"
            conv.s.v
            push.d 3
            conv.d.v
            push.s "a"
            conv.s.v
            call.i @@NewObject@@ 6
            ret.v
        )"));
    ZOObjectBase* object = JS_ObjectOf(result.v);
    ASSERT_NE(object, nullptr);
    int32_t named = 0;
    // The list is walked directly, since a lookup by name would show one entry and hide the
    // duplicate.
    for (CVariableListNode* node = object->Variables()->Head(); node != nullptr; node = node->listNext)
        if (vm_test::TextOf(node->key) == "zz") ++named;
    EXPECT_EQ(named, 2) << "two entries for the name given twice";
    Held zz(Property(result.v, "zz"));
    EXPECT_EQ(zz.v.real, 2) << "a lookup finds the later one";
    const RValue* a = object->PeekSlotRef(script_test::IdOf("a") - 100000);
    ASSERT_NE(a, nullptr) << "an instance-variable name goes to its slot";
    EXPECT_EQ(a->real, 3);
    EXPECT_EQ(a->flags, JS_ATTR_ALL);
    // One argument makes no pair: the result is undefined and no exception is raised.
    Held odd(RunProgram("push.s \"a\"\nconv.s.v\ncall.i @@NewObject@@ 1\nret.v"));
    EXPECT_EQ(Failure(), "");
    EXPECT_EQ(RValue_Kind(odd.v), VALUE_UNDEFINED);
}

TEST_F(ScriptHooks, NewPropertyTakesTheGetterSecondAndLeavesNonObjectsUnset) {
    Held getter(Function(&ScriptHooks_Native));
    JS_SetProperty(global, "g", getter.v, JS_ATTR_ALL);
    // The number is pushed last and is thus the first argument, the setter's place; the getter is
    // the second. Slot 0 of the pair takes the getter, and slot 1 stays unset because a number is
    // no object.
    Held result(RunProgram("push.v global.g\npush.d 1\nconv.d.v\ncall.i @@NewProperty@@ 2\nret.v"));
    ZOObjectBase* pair = JS_AccessorPairOf(result.v);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->m_prototype, nullptr);
    EXPECT_EQ(pair->GetSlotRef(0)->kind, VALUE_ACCESSOR);
    EXPECT_EQ(pair->GetSlotRef(0)->ptr, getter.v.ptr);
    EXPECT_EQ(pair->GetSlotRef(1)->kind, VALUE_UNSET);
    Held empty(RunProgram("call.i @@NewProperty@@ 0\nret.v"));
    ASSERT_NE(JS_AccessorPairOf(empty.v), nullptr);
    EXPECT_EQ(JS_AccessorPairOf(empty.v)->GetSlotRef(0)->kind, VALUE_UNSET);
}

TEST_F(ScriptHooks, ArrayLiteralsOfBothKinds) {
    // Pushed as "c", 2, 1, so the elements come out in the order 1, 2, "c".
    const std::string elements = "push.s \"c\"\nconv.s.v\npush.d 2\nconv.d.v\npush.d 1\nconv.d.v\n";
    Held array(RunProgram(elements + "call.i @@NewArray@@ 3\nret.v"));
    // A script array keeps its elements in a separate store object, whose slots are the indices;
    // the length is read as a property of the array itself.
    ZOObjectBase* store = JS_Array_Store(JS_ObjectOf(array.v));
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->SlotCount(), 3);
    EXPECT_EQ(store->m_slots[0].real, 1);
    EXPECT_EQ(vm_test::TextOf(store->m_slots[2]), "c");
    EXPECT_EQ(store->m_slots[1].flags, JS_ATTR_ALL);
    Held length(Property(array.v, "length"));
    EXPECT_EQ(length.v.real, 3);
    // The same pushes given to the other hook make a plain language array, with no object or store
    // behind it, so it is read with RValue_ArrayGet.
    Held language(RunProgram(elements + "call.i @@NewVTLArray@@ 3\nret.v"));
    ASSERT_EQ(RValue_Kind(language.v), VALUE_ARRAY);
    Held second(make_undefined());
    RValue_ArrayGet(second.v, language.v, 1);
    EXPECT_EQ(second.v.real, 2);
}

TEST_F(ScriptHooks, DeleteReleasesItsArgumentAndGivesUndefined) {
    Held result(RunProgram("push.s \"text\"\nconv.s.v\ncall.i @@delete@@ 1\nret.v"));
    EXPECT_EQ(Failure(), "");
    EXPECT_EQ(RValue_Kind(result.v), VALUE_UNDEFINED);
}

TEST_F(ScriptHooks, ForInWalksEnumerableNamesAndRefusesWhatIsNoIterator) {
    // The iterator stays on the stack for the whole loop, and each GetNext consumes a duplicate of
    // it. The name is duplicated too, one copy for typeof and one to append. When the name is
    // undefined the loop jumps to done, drops that name and only then deletes the iterator beneath
    // it.
    Held result(RunProgram(R"(
            push.s ""
            conv.s.v
            pop.v.v global.s
            push.d 1
            conv.d.v
            push.s "k"
            conv.s.v
            call.i @@NewObject@@ 2
            call.i @@ForInIterator@@ 1
        next:
            dup.v 0
            call.i @@ForInIteratorGetNext@@ 1
            dup.v 0
            call.i @@typeof@@ 1
            push.s "undefined"
            conv.s.v
            set.v.v 14
            bt done
            push.v global.s
            add.v.v bits8=1
            pop.v.v global.s
            b next
        done:
            popz.v
            call.i @@ForInIteratorDelete@@ 1
            popz.v
            push.v global.s
            ret.v
        )"));
    EXPECT_EQ(Failure(), "");
    EXPECT_EQ(vm_test::TextOf(result.v), "k");
    // Null gives undefined in place of an iterator, without an exception; a value that does not
    // exist, tested next, throws a TypeError.
    Held undefinedSource(RunProgram("call.i @@Null@@ 0\ncall.i @@ForInIterator@@ 1\nret.v"));
    EXPECT_EQ(RValue_Kind(undefinedSource.v), VALUE_UNDEFINED);
    Held unset(RunProgram("push.v -14.a\ncall.i @@ForInIterator@@ 1\nret.v"));
    EXPECT_EQ(Failure(),
              "Unable to find a handler for exception TypeError: Cannot convert argument of for-in loop to an "
              "object");
    Held number(RunProgram("push.d 1\nconv.d.v\ncall.i @@ForInIterator@@ 1\nret.v"));
    EXPECT_EQ(Failure(), "") << "a number is wrapped: a Number object to walk";
    EXPECT_EQ(RValue_Kind(number.v), VALUE_ITERATOR);
    // A number where the iterator should be is a fatal error with its own text, not a script
    // exception, so the handler prefix is absent.
    Held imbalance(RunProgram("push.d 1\nconv.d.v\ncall.i @@ForInIteratorGetNext@@ 1\nret.v"));
    EXPECT_EQ(Failure(),
              "For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point");
    Held noArgument(RunProgram("call.i @@ForInIteratorDelete@@ 0\nret.v"));
    EXPECT_EQ(Failure(), "") << "nothing given: undefined, nothing to end";
}

TEST_F(ScriptHooks, TestFailuresReportTheirTextVerbatim) {
    for (const char* name : {"$ERROR", "ERROR", "testFailed"}) {
        // The text holds format specifiers on purpose: if it were used as a format string, "%s%n"
        // would not come out unchanged.
        Held result(RunProgram(std::string("push.s \"%s%n\"\nconv.s.v\ncall.i ") + name + " 1\nret.v"));
        EXPECT_EQ(Failure(), "%s%n") << name;
    }
}

TEST_F(ScriptHooks, TheValueHooks) {
    Held null(RunProgram("call.i @@Null@@ 0\nret.v"));
    EXPECT_EQ(RValue_Kind(null.v), VALUE_NULL);
    Held scope(RunProgram("call.i @@GlobalScope@@ 0\nret.v"));
    EXPECT_EQ(JS_ObjectOf(scope.v), global);
    ZOObjectBase* self = ZOObjectBase_Create(16, VALUE_UNSET, true);
    // Marking the object as an instance lets it stand in for the self or other of the running
    // code, which the two RunText calls set in turn.
    self->m_objectKind = OBJECT_KIND_INSTANCE;
    Held self_(RunText("call.i @@This@@ 0\nret.v", reinterpret_cast<CInstance*>(self)));
    EXPECT_EQ(JS_ObjectOf(self_.v), self);
    Held other(RunText("call.i @@Other@@ 0\nret.v", nullptr, reinterpret_cast<CInstance*>(self)));
    EXPECT_EQ(JS_ObjectOf(other.v), self);
    ZOObjectBase_Release(self);
}

TEST_F(ScriptHooks, WithoutScriptObjectModeAHookNeedingObjectsNamesItselfAndTheBit) {
    // The mode is shared by the whole runtime, so the end of the test turns it on again. The
    // checks between are EXPECT, not ASSERT, so a failed one does not skip that.
    JS_SetScriptObjectMode(false);
    Held result(RunProgram("call.i @@NewObject@@ 0\nret.v"));
    EXPECT_EQ(Failure(), "@@NewObject@@: script objects are off: bit 15 (0x8000) of the game file header's info flags "
                         "is clear");
    Held typeOf(RunProgram("push.d 1\nconv.d.v\ncall.i @@typeof@@ 1\nret.v"));
    EXPECT_EQ(Failure(), "");
    EXPECT_EQ(vm_test::TextOf(typeOf.v), "number") << "typeof needs no objects";
    JS_SetScriptObjectMode(true);
}

TEST_F(ScriptHooks, EveryHookIsImplemented) {
    // Goes over the whole function table, not just the script hooks, so a built-in still bound to
    // the not-implemented routine fails here as well.
    for (int32_t i = 0; i < Function_Count(); ++i) {
        const RFunction* record = Function_Record(i);
        EXPECT_NE(record->function, nullptr) << record->name;
        EXPECT_NE(record->function, &Builtin_NotImplemented) << record->name;
    }
}

TEST_F(ScriptHooks, AScriptReferenceOfNoScriptMakesNothing) {
    // No script was added in this test, so even 100000, the first script id, names none. The
    // lowest 32-bit integer is included because subtracting the id base of 100000 from it would
    // overflow.
    for (const char* id : {"-2147483648", "99999", "100000"}) {
        Held result(RunProgram(std::string("push.i ") + id + "\nconv.i.v\ncall.i @@script_ref@@ 1\nret.v"));
        EXPECT_EQ(Failure(), "") << id;
        EXPECT_EQ(RValue_Kind(result.v), VALUE_REAL) << id << ": the result stays the number 0";
    }
}
