// The garbage pass in script-object mode: the library's roots (the standard objects, the last
// exception) survive it, and so does an object only a running for-in walks.
#include "Script_TestSupport.h"

#include "core/Function_Table.h"
#include "core/vm/VM_Garbage.h"
#include "scriptobjects/JS_Error.h"
#include "scriptobjects/JS_Exceptions.h"

#include <gtest/gtest.h>

namespace {

using script_test::Held;
using script_test::ScriptTest;

// Runs the garbage pass once directly and once from inside a running for-in loop, and checks which
// script objects are still registered or usable afterwards. A registry index of 0 or more means an
// object is registered; -1 means the pass took it out.
class ScriptGarbage : public ScriptTest {};

// Lets bytecode start a pass in the middle of a program, while its operand stack is in use.
BUILTIN_ROUTINE(ScriptGarbage_Collect) {
    VM_CollectGarbage(nullptr);
    RValue_SetReal(result, 0);
}

} // namespace

TEST_F(ScriptGarbage, TheStandardObjectsAndTheLastExceptionSurviveAPass) {
    JS_ThrowTypeError("kept");
    ZOObjectBase* exception = JS_ObjectOf(JS_CurrentException);
    ASSERT_NE(exception, nullptr);
    // Only this raw pointer refers to the object, and the pass does not see it as a root.
    ZOObjectBase* orphan = JS_NewPlainObject();
    ASSERT_GE(orphan->m_registryIndex, 0);
    VM_CollectGarbage(nullptr);
    EXPECT_EQ(orphan->m_registryIndex, -1) << "nothing held it";
    for (ZOObjectBase* kept :
         {g_JSObjectPrototype, g_JSFunctionPrototype, g_JSArrayPrototype, exception, g_JSErrorPrototypes[JS_URI_ERROR]})
        EXPECT_GE(kept->m_registryIndex, 0);
    EXPECT_EQ(ExceptionText(), "TypeError: kept");
}

TEST_F(ScriptGarbage, AnObjectOnlyAForInWalksSurvivesAPassInsideTheLoop) {
    // The program hands its object straight to the iterator, so the iterator on the stack is its
    // only holder. The pass runs before the first name is fetched, so "only" can come out just if
    // the object lived through it.
    AddBuiltin("collect", &ScriptGarbage_Collect, 0);
    Held result(RunProgram(R"(
            push.d 1
            conv.d.v
            push.s "only"
            conv.s.v
            call.i @@NewObject@@ 2
            call.i @@ForInIterator@@ 1
            call.i collect 0
            popz.v
            dup.v 0
            call.i @@ForInIteratorGetNext@@ 1
            pop.v.v local.k
            call.i @@ForInIteratorDelete@@ 1
            popz.v
            push.l.v k
            ret.v
        )"));
    EXPECT_EQ(Failure(), "");
    EXPECT_EQ(vm_test::TextOf(result.v), "only");
}
