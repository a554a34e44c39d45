// The object scopes as the interpreter asks the library for them: variables of an object value
// (scope -9), members by key (scope -10), has and delete, on objects, Arrays and primitives.
#include "Script_TestSupport.h"
#include "core/Core_Hooks.h"

#include "core/vm/VM_ScriptObjects.h"
#include "scriptobjects/JS_ScopeProperties.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using script_test::Held;
using script_test::IdOf;
using script_test::ScriptTest;

// Checks the functions through which the interpreter reaches object variables and members, calling
// them directly with values and ids as a script would supply them. Reads, writes and deletes
// return a conversion status and hand their result back through an output parameter, so each test
// looks at both. The first test ties these functions to the installed library table, and the
// others follow a property, array elements and primitive operands through them.
class ScriptScopeProperties : public ScriptTest {};

} // namespace

TEST_F(ScriptScopeProperties, TheInstalledLibraryAnswersTheObjectScopesWithThem) {
    ASSERT_NE(Core_Hooks().scriptObjects.library, nullptr);
    // Comparing addresses proves that the interpreter's hooks lead to the very functions the other
    // tests call directly.
    EXPECT_EQ(Core_Hooks().scriptObjects.library->getProperty, &JS_Scope_GetProperty);
    EXPECT_EQ(Core_Hooks().scriptObjects.library->putProperty, &JS_Scope_PutProperty);
    EXPECT_EQ(Core_Hooks().scriptObjects.library->getMember, &JS_Scope_GetMember);
    EXPECT_EQ(Core_Hooks().scriptObjects.library->putMember, &JS_Scope_PutMember);
    EXPECT_EQ(Core_Hooks().scriptObjects.library->deleteProperty, &JS_Scope_DeleteProperty);
    EXPECT_EQ(Core_Hooks().scriptObjects.library->hasProperty, &JS_Scope_HasProperty);
}

TEST_F(ScriptScopeProperties, AVariableWrittenByIdReadsBackByIdAndByKeyUntilDeleted) {
    Held object(NewObject());
    Held seven(make_real(7));
    // ARRAY_INDEX_NONE marks a plain variable, as opposed to an element of an array held in it.
    ASSERT_EQ(JS_Scope_PutProperty(object.v, IdOf("a"), ARRAY_INDEX_NONE, seven.v), VM_CONVERTED);
    EXPECT_TRUE(JS_Scope_HasProperty(object.v, "a"));
    EXPECT_FALSE(JS_Scope_HasProperty(object.v, "b"));

    Held byId(make_undefined());
    ASSERT_EQ(JS_Scope_GetProperty(object.v, IdOf("a"), ARRAY_INDEX_NONE, byId.v), VM_CONVERTED);
    EXPECT_EQ(Text(byId.v), "7");
    Held key(make_string("a"));
    Held byKey(make_undefined());
    // The id and the text "a" must reach the same property, so both reads give 7.
    ASSERT_EQ(JS_Scope_GetMember(object.v, key.v, byKey.v), VM_CONVERTED);
    EXPECT_EQ(Text(byKey.v), "7");

    // A member written by a key that is not a text is stored under the key's text.
    Held two(make_real(2));
    Held text(make_string("two"));
    ASSERT_EQ(JS_Scope_PutMember(object.v, two.v, text.v), VM_CONVERTED);
    // The number 2 was the key, and the property is found under the text "2".
    EXPECT_EQ(Text(Held(Property(object.v, "2")).v), "two");

    bool deleted = false;
    // With a key given, the key names the property and the id of 0 plays no part. The second
    // delete does the reverse, passing an id and no key.
    ASSERT_EQ(JS_Scope_DeleteProperty(object.v, 0, &key.v, &deleted), VM_CONVERTED);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(JS_Scope_HasProperty(object.v, "a"));
    // Reset, so that the true below can only come from the second call.
    deleted = false;
    ASSERT_EQ(JS_Scope_DeleteProperty(object.v, IdOf("b"), nullptr, &deleted), VM_CONVERTED);
    EXPECT_TRUE(deleted) << "deleting what is not there answers true";
}

TEST_F(ScriptScopeProperties, ArraysReadAndWriteElementsByNumber) {
    Held array(NewArray({10, 20, 30}));
    Held one(make_real(1));
    Held element(make_undefined());
    ASSERT_EQ(JS_Scope_GetMember(array.v, one.v, element.v), VM_CONVERTED);
    EXPECT_EQ(Text(element.v), "20");
    Held four(make_real(4));
    Held value(make_string("x"));
    ASSERT_EQ(JS_Scope_PutMember(array.v, four.v, value.v), VM_CONVERTED);
    // Writing index 4 to an array of three elements extends it to length 5.
    EXPECT_EQ(Text(Held(Property(array.v, "length")).v), "5");
}

TEST_F(ScriptScopeProperties, PrimitivesAreReadAsTheirObjectsAndNullOrUndefinedAreRefused) {
    Held text(make_string("abc"));
    Held one(make_real(1));
    Held unit(make_undefined());
    // The text is read as its string object, so index 1 of "abc" gives "b".
    ASSERT_EQ(JS_Scope_GetMember(text.v, one.v, unit.v), VM_CONVERTED);
    EXPECT_EQ(Text(unit.v), "b");

    const struct {
        const char* what;
        RValue operand;
    } refused[] = {{"undefined", make_undefined()}, {"null", make_null()}};
    for (const auto& row : refused) {
        Held out(make_undefined());
        Held value(make_real(1));
        bool deleted = false;
        // The status alone reports the refusal of undefined and null in these five calls.
        EXPECT_EQ(JS_Scope_GetProperty(row.operand, IdOf("a"), ARRAY_INDEX_NONE, out.v), VM_CONVERSION_FAILED)
            << row.what;
        EXPECT_EQ(JS_Scope_PutProperty(row.operand, IdOf("a"), ARRAY_INDEX_NONE, value.v), VM_CONVERSION_FAILED)
            << row.what;
        EXPECT_EQ(JS_Scope_GetMember(row.operand, one.v, out.v), VM_CONVERSION_FAILED) << row.what;
        EXPECT_EQ(JS_Scope_PutMember(row.operand, one.v, value.v), VM_CONVERSION_FAILED) << row.what;
        EXPECT_EQ(JS_Scope_DeleteProperty(row.operand, IdOf("a"), nullptr, &deleted), VM_CONVERSION_FAILED) << row.what;
        // This query has no status to return, so a refused operand looks the same as a missing
        // property.
        EXPECT_FALSE(JS_Scope_HasProperty(row.operand, "a")) << row.what;
    }
}
