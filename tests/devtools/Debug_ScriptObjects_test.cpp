// The debugger in script-object mode. Command 8: the named variables of the objects the IDE
// names by the handles its replies gave; slots come first by the game's instance-variable names,
// then elements by index, then named properties (internal names too); values are what the
// object's own property reads, getters included. Code the debugger runs while the game is held
// inside code (a getter, a watch) that throws answers "Unable to evaluate" and leaves the
// game's running code as it was: not stopped, not sent to its catch block.
#include "devtools/Debug_Commands.h"
#include "devtools/Debug_Link.h"
#include "devtools/Debug_Wire.h"
#include "devtools/Debug_Writers.h"

#include "core/Function_Table.h"
#include "scriptobjects/Script_TestSupport.h"

#include "core/Variable_BuiltIn.h"
#include "core/Variable_Ids.h"
#include "scriptobjects/JS_Error.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Property.h"
#include "support/Hooks_Edit.h"
#include "world/Instance_Class.h"
#include "world/Variable_Instance_BuiltIn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace DebugScriptObjectsTest {

using script_test::Held;
using script_test::IdOf;

// One listed variable: its name, its value's kind and the value's payload.
struct Variable {
    std::string name;
    uint32_t kind = 0;
    double number = 0;
    std::string text;
    uint64_t handle = 0;
};
// One object of a command 8 reply.
struct Listed {
    uint64_t address = 0;
    bool present = false;
    std::vector<Variable> variables;
    const Variable* Find(const std::string& name) const {
        for (const Variable& v : variables)
            if (v.name == name) return &v;
        return nullptr;
    }
    size_t IndexOf(const std::string& name) const {
        for (size_t i = 0; i < variables.size(); ++i)
            if (variables[i].name == name) return i;
        return variables.size();
    }
};

// Reads a reply's data (after the 12-byte header the reply builder adds) front to back.
class ReplyReader {
public:
    explicit ReplyReader(const DebugWriter& reply) : m_reader(reply.Data(), reply.Size()) {}
    uint32_t Word() {
        uint32_t word = 0;
        EXPECT_TRUE(m_reader.U32(&word));
        return word;
    }
    uint64_t Long() {
        uint64_t value = 0;
        EXPECT_TRUE(m_reader.U64(&value));
        return value;
    }
    std::string Text() {
        std::string text;
        EXPECT_TRUE(m_reader.Text(&text, 1u << 20));
        return text;
    }
    Variable Value(std::string name) {
        Variable v;
        v.name = std::move(name);
        v.kind = Word();
        switch (v.kind & 0x0FFFFFFFu) {
        case VALUE_REAL:
        case VALUE_BOOL:
            EXPECT_TRUE(m_reader.F64(&v.number));
            break;
        case VALUE_STRING:
            v.text = Text();
            break;
        case VALUE_ARRAY:
        case VALUE_PTR:
        case VALUE_OBJECT:
        case VALUE_INT64:
            v.handle = Long();
            break;
        case VALUE_INT32:
            v.number = static_cast<int32_t>(Word());
            break;
        default:
            break;
        }
        return v;
    }
    bool AtEnd() const { return m_reader.Ok() && m_reader.Remaining() == 0; }

private:
    DebugReader m_reader;
};

// Command 8 through the command dispatcher, for the handles given.
std::vector<Listed> AskObjects(const std::vector<uint64_t>& handles) {
    std::vector<uint8_t> request;
    auto word = [&request](uint32_t v) {
        for (int i = 0; i < 4; ++i) request.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    word(static_cast<uint32_t>(handles.size()));
    for (uint64_t handle : handles) {
        word(static_cast<uint32_t>(handle));
        word(static_cast<uint32_t>(handle >> 32));
    }
    DebugReader in(request.data(), request.size());
    DebugWriter reply;
    Debug_ReadCommand(DEBUG_OBJECT_VARIABLES, reply, in);
    ReplyReader read(reply);
    std::vector<Listed> objects(read.Word());
    EXPECT_EQ(objects.size(), handles.size());
    for (Listed& object : objects) {
        object.address = read.Long();
        object.present = read.Word() == 1;
        if (!object.present) continue;
        const uint32_t count = read.Word();
        for (uint32_t i = 0; i < count; ++i) {
            std::string name = read.Text();
            object.variables.push_back(read.Value(std::move(name)));
        }
    }
    EXPECT_TRUE(read.AtEnd());
    return objects;
}

// The handle a reply gives an object value.
uint64_t HandleOf(const RValue& value) {
    return Debug_Handles().ForValue(value);
}

// The instance variables' table as the program registers it at start-up, for one test.
struct InstanceVariablesRegistered {
    InstanceVariablesRegistered() {
        test_support::ChangeCoreHooks([&](CoreHooks& core) {
            core.variables.registerInstanceVariables = &BuiltinVars_RegisterInstance;
            core.variables.registerGlobalVariables = nullptr;
        });
        Variable_BuiltIn_Init();
    }
    ~InstanceVariablesRegistered() {
        Variable_BuiltIn_Free();
        test_support::ChangeCoreHooks([&](CoreHooks& core) {
            core.variables.registerInstanceVariables = nullptr;
            core.variables.registerGlobalVariables = nullptr;
        });
    }
};

class DebugScriptObjects : public script_test::ScriptTest {
protected:
    void TearDown() override {
        // A watch leaves its instance (an object of script-object mode) for the next one: it goes
        // with the mode, not with the process's static destructors.
        Debug_FreeWatchInstance();
        Debug_Handles().Clear();
        ScriptTest::TearDown();
    }
};

TEST_F(DebugScriptObjects, AnObjectListsItsSlotsThenItsNamedPropertiesWithTheirValues) {
    Held object(NewObject());
    Held child(NewObject());
    ZOObjectBase* o = JS_ObjectOf(object.v);
    Put(object.v, "a", make_real(3));
    Held title(make_string("boss"));
    JS_SetProperty(o, "title", title.v, JS_ATTR_ALL);
    JS_SetProperty(o, "hidden", make_real(7), JS_ATTR_NONE);
    JS_SetProperty(o, "child", child.v, JS_ATTR_ALL);
    Put(child.v, "x", make_real(1));

    const std::vector<Listed> objects = AskObjects({HandleOf(object.v), 0});
    ASSERT_EQ(objects.size(), 2u);
    const Listed& listed = objects[0];
    EXPECT_EQ(listed.address, HandleOf(object.v)) << "the address as the IDE sent it";
    ASSERT_TRUE(listed.present);
    ASSERT_FALSE(listed.variables.empty());
    EXPECT_EQ(listed.variables[0].name, "a") << "the slots first, by the game's instance-variable names";
    EXPECT_EQ(listed.variables[0].number, 3);
    struct Expected {
        const char* name;
        uint32_t kind;
        double number;
        const char* text;
    };
    for (const Expected& e : {Expected{"title", VALUE_STRING, 0, "boss"}, Expected{"hidden", VALUE_REAL, 7, ""},
                              Expected{"child", VALUE_OBJECT, 0, ""}}) {
        SCOPED_TRACE(e.name);
        const Variable* v = listed.Find(e.name);
        ASSERT_NE(v, nullptr) << "every property, enumerable or not";
        EXPECT_EQ(v->kind & 0x0FFFFFFFu, e.kind);
        EXPECT_EQ(v->number, e.number);
        EXPECT_EQ(v->text, e.text);
    }
    EXPECT_NE(listed.Find("[[Delete]]"), nullptr) << "internal names are listed too";
    EXPECT_EQ(listed.Find("x"), nullptr) << "only the object's own";
    // The null address answers nothing.
    EXPECT_EQ(objects[1].address, 0u);
    EXPECT_FALSE(objects[1].present);

    // The handle a listed object value came with names that object in turn.
    const std::vector<Listed> nested = AskObjects({listed.Find("child")->handle});
    ASSERT_TRUE(nested[0].present);
    ASSERT_NE(nested[0].Find("x"), nullptr);
    EXPECT_EQ(nested[0].Find("x")->number, 1);
}

TEST_F(DebugScriptObjects, AnArrayListsItsElementsByIndexFirstAndAnInstanceItsVariablesAndBuiltIns) {
    const InstanceVariablesRegistered registered;
    Held array(NewArray({5, 6, 7}));
    auto instance = std::make_unique<CInstance>(10.0f, 20.0f, 100123, 0, false);
    *instance->GetSlotRef(IdOf("a") - VARIABLE_SLOT_BASE) = make_real(4);
    Held asObject(JS_ObjectValue(instance.get()));

    const std::vector<Listed> objects = AskObjects({HandleOf(array.v), HandleOf(asObject.v)});
    ASSERT_EQ(objects.size(), 2u);
    const Listed& elements = objects[0];
    ASSERT_TRUE(elements.present);
    ASSERT_GE(elements.variables.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(elements.variables[static_cast<size_t>(i)].name, std::to_string(i));
        EXPECT_EQ(elements.variables[static_cast<size_t>(i)].number, 5 + i);
    }
    ASSERT_NE(elements.Find("length"), nullptr);
    EXPECT_EQ(elements.Find("length")->number, 3) << "read through its accessor";

    const Listed& listed = objects[1];
    ASSERT_TRUE(listed.present);
    ASSERT_NE(listed.Find("a"), nullptr);
    EXPECT_EQ(listed.Find("a")->number, 4);
    EXPECT_LT(listed.IndexOf("a"), listed.IndexOf("x")) << "its own variables before its properties";
    for (const auto& [name, number] : {std::pair<const char*, double>{"x", 10}, {"y", 20}, {"id", 100123}}) {
        SCOPED_TRACE(name);
        const Variable* v = listed.Find(name);
        ASSERT_NE(v, nullptr) << "a built-in variable, read through its getter";
        EXPECT_EQ(v->number, number);
    }
}

// ---- getters that throw -------------------------------------------------------------------------

BUILTIN_ROUTINE(DebugScriptObjects_Throw) {
    JS_ThrowTypeError("no peeking");
}
BUILTIN_ROUTINE(DebugScriptObjects_Nine) {
    RValue_SetReal(result, 9);
}

// What the game's code saw of the listing it was stopped in: the object's handle, the answer.
uint64_t s_inspected = 0;
std::vector<Listed> s_inspection;
// A built-in standing for the IDE asking for the object while the game is held inside code.
BUILTIN_ROUTINE(DebugScriptObjects_Inspect) {
    s_inspection = AskObjects({s_inspected});
}

RValue DebugScriptObjects_Getter(TRoutine routine) {
    ZOObjectBase* pair = JS_NewAccessorPair();
    *pair->GetSlotRef(0) = make_object_value(VALUE_ACCESSOR, JS_NewNativeFunction(routine, 0));
    return JS_ObjectValue(pair);
}

// A program of the game held inside code while the debugger does its work (the built-in `body`
// calls stands for it): once outside any try, once inside the game's own try. Either way the
// game's code must go on to its end and answer "went on".
struct HeldProgram {
    const char* what;
    std::string program;
};
std::vector<HeldProgram> HeldPrograms(const std::string& builtin) {
    const std::string body = "call.i " + builtin + " 0\npopz.v\n";
    const std::string tryHook = "push.i -1\nconv.i.v\npush.i @caught\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n";
    const std::string unhook = "call.i @@try_unhook@@ 0\npopz.v\n";
    const std::string end = "push.s \"went on\"\nconv.s.v\nret.v\n"
                            "caught:\npop.v.v local.e\n" +
                            unhook + "call.i @@finish_catch@@ 0\npopz.v\npush.s \"caught\"\nconv.s.v\nret.v\n";
    return {{"held outside any try: nothing handles the throw", body + end},
            {"held inside the game's own try", tryHook + body + unhook + end}};
}

TEST_F(DebugScriptObjects, AGetterThatThrowsAnswersUnableToEvaluateAndTheHeldCodeGoesOnUntouched) {
    AddBuiltin("inspect", &DebugScriptObjects_Inspect, 0);
    Held object(NewObject());
    ZOObjectBase* o = JS_ObjectOf(object.v);
    Held thrower(DebugScriptObjects_Getter(&DebugScriptObjects_Throw));
    Held nine(DebugScriptObjects_Getter(&DebugScriptObjects_Nine));
    JS_SetProperty(o, "boom", thrower.v, JS_ATTR_ALL);
    JS_SetProperty(o, "nine", nine.v, JS_ATTR_ALL);
    s_inspected = HandleOf(object.v);
    for (const HeldProgram& c : HeldPrograms("inspect")) {
        SCOPED_TRACE(c.what);
        s_inspection.clear();
        Held result(RunProgram(c.program));
        EXPECT_EQ(Failure(), "") << "no error report, the game's code ran on";
        EXPECT_EQ(Text(result.v), "went on") << "the game's code is neither stopped nor sent to its catch block";
        EXPECT_FALSE(JS_Unwinding);
        EXPECT_FALSE(JS_ExceptionPending);
        ASSERT_EQ(s_inspection.size(), 1u);
        ASSERT_TRUE(s_inspection[0].present);
        const Variable* boom = s_inspection[0].Find("boom");
        ASSERT_NE(boom, nullptr);
        EXPECT_EQ(boom->kind, static_cast<uint32_t>(VALUE_STRING));
        EXPECT_EQ(boom->text, "Unable to evaluate");
        const Variable* after = s_inspection[0].Find("nine");
        ASSERT_NE(after, nullptr) << "the other properties are still listed";
        EXPECT_EQ(after->number, 9);
    }
}

// A watch the IDE asks for while the game is held: code that throws new Error("boom").
std::vector<uint8_t> s_watchCode;
std::string s_watchAnswer;
BUILTIN_ROUTINE(DebugScriptObjects_Watch) {
    Held answer(make_undefined());
    Debug_EvaluateWatch(s_watchCode, &answer.v);
    s_watchAnswer = RValue_Kind(answer.v) == VALUE_STRING ? vm_test::TextOf(answer.v) : "<not a string>";
}

TEST_F(DebugScriptObjects, AWatchThatThrowsAnswersUnableToEvaluateAndTheHeldCodeGoesOnUntouched) {
    AddBuiltin("watch_now", &DebugScriptObjects_Watch, 0);
    // Assembled as a code entry of the game, so that its string is in the game's table.
    const int32_t code = AddCode("thrown_in_watch", "push.s \"boom\"\nconv.s.v\npush.v global.Error\n"
                                                    "call.i @@new@@ 2\ncall.i @@throw@@ 1\nret.v");
    s_watchCode = vm_test::Table().entries[static_cast<size_t>(code)].bytes;
    for (const HeldProgram& c : HeldPrograms("watch_now")) {
        SCOPED_TRACE(c.what);
        s_watchAnswer.clear();
        Held result(RunProgram(c.program));
        EXPECT_EQ(Failure(), "");
        EXPECT_EQ(Text(result.v), "went on") << "the game's code is neither stopped nor sent to its catch block";
        EXPECT_FALSE(JS_Unwinding);
        EXPECT_FALSE(JS_ExceptionPending);
        EXPECT_EQ(s_watchAnswer, "Unable to evaluate");
    }
}

} // namespace DebugScriptObjectsTest
