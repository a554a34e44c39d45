/*
 * Keeps assembled programs in one process-wide table, publishes that table to the core through the
 * bytecode hooks and runs entries by index. Adding an entry calls Install again, so the hooks
 * match the table before Run executes anything. The hooks hold pointers into the table's strings,
 * which is why TearDown withdraws them before it empties the table.
 */
#include "core/vm/VM_TestSupport.h"

#include "core/Variable_Access.h"
#include "core/vm/VM_Exec.h"
#include "support/Hooks_Edit.h"

#include <list>

namespace vm_test {

CodeTable& Table() {
    static CodeTable table;
    return table;
}

namespace {

// A list never moves its elements, so c_str() pointers handed out for earlier names stay valid as
// names are added.
std::list<std::string>& ScriptNames() {
    static std::list<std::string> names;
    return names;
}

int32_t CodeCount() {
    return static_cast<int32_t>(Table().entries.size());
}

bool Describe(int32_t index, CodeRecordInfo* out) {
    // An index outside the table is refused and `out` is left untouched.
    if (index < 0 || index >= CodeCount()) return false;
    const Entry& entry = Table().entries[static_cast<size_t>(index)];
    *out = CodeRecordInfo{};
    out->name = entry.name.c_str();
    out->code = entry.bytes.data();
    out->length = static_cast<int32_t>(entry.bytes.size());
    out->localCount = entry.locals;
    out->argCount = entry.arguments;
    out->startOffset = entry.startOffset;
    return true;
}

} // namespace

std::string TextOf(const RValue& value) {
    if (RValue_Kind(value) != VALUE_STRING) return "<not a string>";
    const char* text = RValue_GetText(value);
    return text != nullptr ? text : "<null>";
}

void VMTest::SetUp() {
    console = std::make_unique<ConsoleCapture>();
    Function_Free();
    Script_Free();
    Script_SetPrepareContext({});
    Code_SetCompiledTable(nullptr, 0);
    Error_ResetState();
    g_ErrorState.headless = true;
    Table() = CodeTable{};
    ScriptNames().clear();
    symbols = {};
    // Returns the existing index for repeated text, so each distinct string is stored once. It can
    // grow the table while a program is being assembled, and Install must run afterwards to
    // publish the new string.
    symbols.stringIndex = [](const std::string& text) {
        CodeTable& table = Table();
        for (size_t i = 0; i < table.strings.size(); ++i)
            if (table.strings[i] == text) return static_cast<int32_t>(i);
        table.strings.push_back(text);
        return static_cast<int32_t>(table.strings.size() - 1);
    };
    global = ZOObjectBase_Create(16, VALUE_UNSET, true);
    Variable_SetGlobalObject(global);
    VM_Init();
    Install();
}

void VMTest::TearDown() {
    Script_Free();
    test_support::ChangeCoreHooks([&](CoreHooks& core) { core.bytecode = {}; });
    VM_ResetStringCache();
    Function_Free();
    // The global object is unregistered before it is released, so the core is not left with a
    // pointer to it.
    Variable_SetGlobalObject(nullptr);
    ZOObjectBase_Release(global);
    Error_ResetState();
    g_ErrorState.headless = false;
    VM_SetStepLimit(0);
    Table() = CodeTable{};
    console.reset();
}

void VMTest::Install() {
    CodeTable& table = Table();
    // The pointers are rebuilt from scratch because growing the string vector can move its strings
    // and invalidate earlier c_str() results.
    table.stringPointers.clear();
    for (const std::string& text : table.strings) table.stringPointers.push_back(text.c_str());
    BytecodeHooks hooks{};
    hooks.codeCount = &CodeCount;
    hooks.describe = &Describe;
    hooks.strings = table.stringPointers.empty() ? nullptr : table.stringPointers.data();
    hooks.stringCount = static_cast<int32_t>(table.stringPointers.size());
    hooks.localCount = 0;
    test_support::ChangeCoreHooks([&](CoreHooks& core) { core.bytecode = hooks; });
    // Cached strings belong to the previous table, so the cache is dropped once the new hooks are
    // in place.
    VM_ResetStringCache();
}

int32_t VMTest::AddCode(const std::string& name, const std::string& text, int32_t locals, int32_t arguments,
                        int32_t startOffset) {
    gamefile::Bytecode code = gamefile::Assemble(text, symbols);
    // Names the assembler could not resolve fail the test without stopping it: the entry is still
    // added and its index returned.
    for (const auto& [unknown, uses] : code.functionUses) ADD_FAILURE() << name << " calls unknown " << unknown;
    for (const auto& [unknown, uses] : code.variableUses) ADD_FAILURE() << name << " names unknown " << unknown;
    Table().entries.push_back({name, code.bytes, locals, arguments, startOffset});
    Install();
    return CodeCount() - 1;
}

int32_t VMTest::AddBytes(const std::string& name, const std::vector<uint8_t>& bytes, int32_t locals) {
    Table().entries.push_back({name, bytes, locals, 0, 0});
    Install();
    return CodeCount() - 1;
}

void VMTest::AddScript(const std::string& name, int32_t code) {
    scriptRecords_.emplace_back(name, code);
    ScriptNames().push_back(name);
    std::vector<ScriptRecord> records;
    auto text = ScriptNames().begin();
    // The whole record list is loaded again on each call, with names and code indices walked in
    // step. The first script gets FUNCTION_ID_SCRIPT_BASE, the second that plus 1.
    for (const auto& record : scriptRecords_) records.push_back({(text++)->c_str(), record.second});
    Script_LoadRecords(records.data(), static_cast<int32_t>(records.size()));
    ASSERT_TRUE(Script_Prepare());
    symbols.functions[name] = FUNCTION_ID_SCRIPT_BASE + static_cast<int32_t>(records.size()) - 1;
}

void VMTest::DeclareScripts(std::initializer_list<const char*> names) {
    // Numbering starts after the scripts already added, so the declared names must be added next
    // and in the same order.
    int32_t index = static_cast<int32_t>(scriptRecords_.size());
    for (const char* name : names) symbols.functions[name] = FUNCTION_ID_SCRIPT_BASE + index++;
}

void VMTest::AddBuiltin(const char* name, TRoutine function, int argc) {
    ASSERT_TRUE(Function_Add(name, function, argc, 0));
    // The new function is the last in the table, so its id is the count minus 1.
    symbols.functions[name] = Function_Count() - 1;
}

RValue VMTest::Run(int32_t index, CInstance* self, CInstance* other) {
    CCode code(index, 0);
    RValue result = make_undefined();
    Error_ResetState();
    g_ErrorState.errorOccurred = false;
    VM::Exec(&code, self, other, &result, nullptr, 0, nullptr, nullptr);
    // The message is saved before the state is reset, which keeps one run's error out of the next.
    error_ = g_ErrorState.errorOccurred ? Error_LastMessage() : "";
    Error_ResetState();
    return result;
}

RValue VMTest::RunText(const std::string& text, CInstance* self, CInstance* other) {
    return Run(AddCode("vtl_test", text), self, other);
}

} // namespace vm_test
