/*
 * Builds a script-object world around each test and turns programs, property reads and member
 * calls into values or short texts that a test can compare. Setup names the variable slots,
 * registers the built-ins and then the standard objects, and fills the symbol tables that the
 * assembler resolves names from. Programs pass through label substitution before they are
 * assembled and run, while member calls bypass the interpreter and go straight to the library.
 * Errors reported on the way collect in one file-level list, which is emptied before each program
 * run. Teardown undoes the global state in an order that lets the collector reclaim what the test
 * made.
 */
#include "Script_TestSupport.h"

#include "builtins/Builtin_Families.h"
#include "builtins/Builtin_Lists.h"
#include "builtins/Builtin_Register.h"
#include "core/Variable_Ids.h"
#include "core/Variable_Names.h"
#include "core/vm/VM_Garbage.h"
#include "scriptobjects/JS_Array.h"
#include "scriptobjects/JS_Call.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Library.h"
#include "scriptobjects/JS_Property.h"
#include "scriptobjects/JS_Setup.h"
#include "scriptobjects/JS_UTF16.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <vector>

namespace script_test {

namespace {
// The runtime errors reported since the last run began.
std::vector<std::string> s_reported;
void ScriptTest_Report(const char* message) {
    // A null message is kept as an empty text, because a std::string cannot be built from a null
    // pointer.
    s_reported.emplace_back(message != nullptr ? message : "");
    Error_DefaultReporter(message);
}
} // namespace

// Linear search by text. The position is shifted by 2 because slots 0 and 1 hold "prototype" and
// the element store: "c" at index 2 gets VARIABLE_SLOT_BASE + 4. Callers that need the bare slot
// subtract the base again; an unknown name gives -1.
int32_t IdOf(const char* name) {
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (std::strcmp(kNames[i], name) == 0) return VARIABLE_SLOT_BASE + 2 + static_cast<int32_t>(i);
    return -1;
}

std::vector<uint16_t> UnitsByReader(const char* text) {
    std::vector<uint16_t> units;
    JS_UTF8Reader reader;
    reader.Init(text);
    // A code point of 0 ends the loop, so it doubles as the end of the text and is never stored as
    // a unit.
    for (uint32_t c; (c = reader.Next()) != 0;) {
        if (c <= 0xFFFF) {
            units.push_back(static_cast<uint16_t>(c));
        } else {
            // Above U+FFFF one code point becomes two units. For U+1F600, subtracting 0x10000
            // leaves 0xF600, whose upper bits are 0x3D, so the high surrogate is 0xD83D.
            units.push_back(static_cast<uint16_t>(0xD800 | (((c - 0x10000) >> 10) & 0x3FF)));
            // Subtracting 0x10000 would not change the low ten bits, so c is used directly:
            // U+1F600 has 0x200 there, which gives 0xDE00.
            units.push_back(static_cast<uint16_t>(0xDC00 | (c & 0x3FF)));
        }
    }
    return units;
}

void ScriptTest::SetUp() {
    VMTest::SetUp();
    // Read before it is overwritten, so that TearDown can put the earlier setting back.
    savedUseGameTables_ = Variable_UseGameFileTables();
    Variable_SetUseGameFileTables(true);
    // With the 14 names of kNames this makes 16 slots, 0 to 15, for instance and global scope
    // alike. A derived fixture that adds names continues from slot 16.
    const int32_t slots = 2 + static_cast<int32_t>(std::size(kNames));
    Variable_Init(slots, slots);
    Variable_SetName("prototype", SCOPE_SELF, 0);
    Variable_SetName("[[Elements]]", SCOPE_SELF, 1);
    Variable_SetName("prototype", SCOPE_GLOBAL, 0);
    Variable_SetName("[[Elements]]", SCOPE_GLOBAL, 1);
    for (const char* name : kNames) {
        Variable_SetName(name, SCOPE_SELF, IdOf(name) - VARIABLE_SLOT_BASE);
        Variable_SetName(name, SCOPE_GLOBAL, IdOf(name) - VARIABLE_SLOT_BASE);
        // The assembler takes the full id, base included, while Variable_SetName above takes the
        // bare slot.
        symbols.variables[name] = IdOf(name);
    }
    s_reported.clear();
    savedReporter_ = Error_SetReporter(&ScriptTest_Report);
    JS_SetScriptObjectMode(true);
    // The built-ins are registered before the standard objects are built, as a load does: the
    // built-ins object lists them.
    ASSERT_TRUE(Builtin_RegisterTable(Family_ScriptInternals(), BuiltinContext{}, Builtin_RunnerBinder()));
    // Runs after the registration, so that programs can call the built-ins by name; the index in
    // the function table is the id.
    for (int32_t i = 0; i < Function_Count(); ++i) symbols.functions[Function_Record(i)->name] = i;
    JS_InitStandardObjects();
}

void ScriptTest::TearDown() {
    // Everything the test made becomes unreachable and is collected; the global object is the
    // harness's and stays.
    if (CVariableList* list = global->Variables()) list->Clear();
    for (int32_t i = 0; i < global->SlotCount(); ++i) {
        RValue_Free(global->Slots()[i]);
        // The slot is marked unset after its release, so the surviving global object does not keep
        // a value that was already given up.
        global->Slots()[i] = make_unset();
    }
    global->m_prototype = nullptr;
    global->m_libraryHook = nullptr;
    global->m_className = nullptr;
    JS_ResetExceptions();
    JS_ClearRoots();
    JS_ClearInstanceAccessors();
    // Comes after the slots, the exception, the roots and the accessors have been dropped, since
    // anything they still held could count as reachable.
    VM_CollectGarbage(nullptr);
    JS_SetScriptObjectMode(false);
    // Puts the default limit back in case the test set another one.
    JS_Array_SetCapacityLimit(JS_ARRAY_MAX_CAPACITY);
    Variable_Names_Clear();
    Variable_SetUseGameFileTables(savedUseGameTables_);
    Error_SetReporter(savedReporter_);
    s_reported.clear();
    VMTest::TearDown();
}

RValue ScriptTest::NewObject() {
    return JS_ObjectValue(JS_NewPlainObject());
}

// Creates the Array without arguments and then fills it by index, so a single number is an element
// and not a length: {3} gives [3]. An empty list leaves the Array empty.
RValue ScriptTest::NewArray(std::initializer_list<double> numbers) {
    RValue array = make_undefined();
    JS_Array_Create(array, nullptr, nullptr, 0, nullptr);
    uint32_t i = 0;
    for (double number : numbers) JS_Array_SetElement(JS_Array_Store(JS_ObjectOf(array)), i++, make_real(number));
    return array;
}

std::string ScriptTest::Text(const RValue& value) {
    RValue text = make_undefined();
    const int code = F_JS_ToString(text, value);
    // A failed conversion becomes part of the text, so a comparison shows the code instead of
    // stopping the test.
    std::string result = code == 0 ? vm_test::TextOf(text) : "<code " + std::to_string(code) + ">";
    RValue_Free(text);
    return result;
}

RValue ScriptTest::Property(const RValue& object, const char* name) {
    RValue value = make_undefined();
    JS_GetValue(JS_ObjectOf(object), value, name);
    return value;
}

void ScriptTest::Put(const RValue& object, const char* name, const RValue& value) {
    JS_Put(JS_ObjectOf(object), value, name, false);
}

RValue ScriptTest::Function(TRoutine routine, int32_t length) {
    return JS_ObjectValue(JS_NewNativeFunction(routine, length));
}

// Looks the built-in up by name and calls its routine directly, with the id as its one argument
// and no self or other. The result stays undefined when the name is not registered.
RValue ScriptTest::ScriptFunction(int32_t functionId) {
    RValue result = make_undefined();
    RValue id = make_real(functionId);
    int32_t index = -1;
    if (Function_Find("@@script_ref@@", &index)) Function_Record(index)->function(result, nullptr, nullptr, 1, &id);
    return result;
}

std::string ScriptTest::ExceptionText() {
    // An undefined current exception stands for "nothing thrown", which is the state CallMember's
    // helper also tests for.
    if (RValue_Kind(JS_CurrentException) == VALUE_UNDEFINED) return "";
    return Text(JS_CurrentException);
}

RValue ScriptTest::MakeValue(const JsArg& arg) {
    switch (arg.kind) {
    case JsArg::Number:
        return make_real(arg.number);
    case JsArg::Text:
        return make_string(arg.text);
    case JsArg::Null:
        return make_null();
    case JsArg::Bool:
        return make_bool(arg.number != 0);
    case JsArg::Path: {
        RValue value = JS_ObjectValue(Variable_GlobalObject());
        std::string path = arg.text;
        // Walks one name per pass. For "String.prototype" the first pass reads characters 0 to 5
        // and moves to 7; the second finds no dot, takes the end at 16 and moves to 17, which ends
        // the loop.
        for (size_t at = 0; at <= path.size();) {
            const size_t dot = std::min(path.find('.', at), path.size());
            RValue next = make_unset();
            // A step that is not an object leaves next unset, and so do the steps after it; the
            // path then yields unset.
            if (JS_ObjectOf(value) != nullptr) JS_GetValue(JS_ObjectOf(value), next, path.substr(at, dot - at).c_str());
            // Released only after the read, which still goes through this value's object.
            RValue_Free(value);
            value = next;
            at = dot + 1;
        }
        return value;
    }
    default:
        return make_undefined();
    }
}

// Recognises an Array by its class name and walks its element store, calling itself for elements
// that are not strings. Only strings inside an Array are quoted: the text x alone gives x, but in
// an Array it gives ['x'].
std::string ScriptTest::Shown(const RValue& value) {
    const ZOObjectBase* object = JS_ObjectOf(value);
    if (object != nullptr && object->m_className != nullptr && std::strcmp(object->m_className, "Array") == 0) {
        const ZOObjectBase* store = JS_Array_Store(object);
        std::string text = "[";
        for (int32_t i = 0; store != nullptr && i < store->SlotCount(); ++i) {
            if (i > 0) text += "|";
            const RValue* element = store->PeekSlotRef(i);
            if (element == nullptr || RValue_Kind(*element) == VALUE_UNSET)
                text += "<hole>";
            else if (RValue_Kind(*element) == VALUE_STRING)
                text += "'" + Text(*element) + "'";
            else
                text += Shown(*element);
        }
        return text + "]";
    }
    // Tested before the conversion, so that a value never set can be told from undefined.
    if (RValue_Kind(value) == VALUE_UNSET) return "<unset>";
    return Text(value);
}

namespace {
// receiver.member(values...) as CallMember describes it; the values stay the caller's.
std::string ScriptTest_Call(const RValue& receiver, const char* member, std::vector<RValue>& values) {
    // Clears what an earlier call threw, which would otherwise be taken for this call's exception
    // below.
    JS_ResetExceptions();
    Held object(make_undefined());
    if (F_JS_ToObject(object.v, receiver) != 0) return "<no object>";
    Held function(make_unset());
    JS_GetValue(JS_ObjectOf(object.v), function.v, member);
    // Covers both a member that was not found and one that holds something other than a function.
    if (!JS_IsCallable(function.v)) return std::string("<no member ") + member + ">";
    Held result(make_undefined());
    JS_Call(JS_ObjectOf(object.v), result.v, JS_ObjectOf(function.v), static_cast<int>(values.size()),
            values.empty() ? nullptr : values.data());
    // The exception is checked first; when there is one, the result is ignored.
    if (RValue_Kind(JS_CurrentException) != VALUE_UNDEFINED) return "throws " + ScriptTest::ExceptionText();
    return ScriptTest::Shown(result.v);
}
} // namespace

std::string ScriptTest::CallMemberOf(const RValue& receiver, const char* member,
                                     std::initializer_list<RValue> arguments) {
    // Copies the value structs without taking ownership, so the caller still releases its
    // arguments.
    std::vector<RValue> values(arguments);
    return ScriptTest_Call(receiver, member, values);
}

std::string ScriptTest::CallMember(const JsArg& receiver, const char* member, std::initializer_list<JsArg> arguments) {
    Held self(MakeValue(receiver));
    std::vector<RValue> values;
    for (const JsArg& arg : arguments) values.push_back(MakeValue(arg));
    const std::string text = ScriptTest_Call(self.v, member, values);
    // The arguments were made here, so they are released here, once the result has become text.
    for (RValue& value : values) RValue_Free(value);
    return text;
}

std::string ScriptTest::WithOffsets(const std::string& program) const {
    // The offsets do not change the length of the code: a first assembly with zeros finds them.
    auto replace = [&program](const std::map<std::string, uint32_t>* labels) {
        std::string text;
        for (size_t at = 0; at < program.size();) {
            // An "@" next to another "@" is copied as it stands, so names such as @@try_hook@@
            // pass through untouched.
            if (program[at] != '@' || (at + 1 < program.size() && program[at + 1] == '@') ||
                (at > 0 && program[at - 1] == '@')) {
                text.push_back(program[at++]);
                continue;
            }
            size_t end = at + 1;
            while (end < program.size() &&
                   (std::isalnum(static_cast<unsigned char>(program[end])) || program[end] == '_'))
                ++end;
            const std::string label = program.substr(at + 1, end - at - 1);
            const auto found =
                labels != nullptr ? labels->find(label) : std::map<std::string, uint32_t>::const_iterator();
            // In the first pass every label becomes 0. In the second, a label the assembler did
            // not report still becomes 0.
            text += labels != nullptr && found != labels->end() ? std::to_string(found->second) : "0";
            at = end;
        }
        return text;
    };
    const gamefile::Bytecode first = gamefile::Assemble(replace(nullptr), symbols);
    // With a label catch at offset 24, "push.i @catch" is first assembled as "push.i 0" and then
    // returned as "push.i 24".
    return replace(&first.labels);
}

RValue ScriptTest::RunProgram(const std::string& program) {
    const std::string text = WithOffsets(program);
    // Emptied just before the run, so Failure speaks of this program and not of an earlier one.
    s_reported.clear();
    // The 16 spans the two fixed slots and the 14 names of kNames. It is a literal and does not
    // follow the array's size as the count in SetUp does.
    return Run(AddCode("vtl_test", text, 16));
}

std::string ScriptTest::Failure() const {
    // A fatal interpreter error takes precedence over the reported ones, of which the latest is
    // given.
    if (!Error().empty()) return Error();
    return s_reported.empty() ? "" : s_reported.back();
}

int32_t ScriptTest::AddScriptCode(const std::string& name, const std::string& program, int32_t arguments) {
    const int32_t code = AddCode(name, WithOffsets(program), 16, arguments);
    AddScript(name, code);
    // The id is looked up by name, and only after AddScript has run.
    return symbols.functions[name];
}

} // namespace script_test
