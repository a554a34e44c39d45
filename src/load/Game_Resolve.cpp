#include "load/Game_Resolve.h"

#include "core/Code_Entry.h"
#include "core/Compiled_Code.h"
#include "core/Console_Output.h"
#include "core/Core_Hooks.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Object_Base.h"
#include "core/Script_Table.h"
#include "core/Value_RValue.h"
#include "core/Variable_BuiltIn.h"
#include "core/Variable_Global.h"
#include "core/Variable_Ids.h"
#include "core/Variable_Names.h"
#include "core/vm/VM_Exec.h"
#include "load/Chunk_Walker.h"
#include "world/Object_Class.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The global-scope instance this load created (released with the game's code objects).
ZOObjectBase* s_globalInstance = nullptr;

// Code objects of event handlers, by code-entry index, made on first run.
std::vector<std::unique_ptr<CCode>> s_eventCode;

// The global start-up code list, kept for the scripts' prepare step.
std::vector<int32_t> s_globalCode;

// Entries of the loaded file's code table (bytecode games).
int32_t s_codeEntryCount = 0;

// The game whose code table the code objects describe.
const GameData* s_codeGame = nullptr;

int32_t LoadedCodeCount() {
    return s_codeGame != nullptr ? static_cast<int32_t>(s_codeGame->code.size()) : 0;
}

// The debug-information file's parts for a code entry: its debug table ("DBGI": per entry the
// position of {word count, pairs}) and its source text ("SCPT": per entry the position of a word
// holding the text's position). Anything that does not lie inside the file is left out.
void DescribeDebugInfo(const GameData& data, int32_t index, CodeRecordInfo* out) {
    if (data.debug_image == nullptr) return;
    const GameImage debug(data.debug_image, data.debug_size);
    const uint64_t slot = 4ull * static_cast<uint64_t>(index);
    uint32_t at = 0, words = 0;
    if (slot + 4 <= data.debug_info.length && debug.U32(data.debug_info.offset + slot, &at) && at != 0 &&
        debug.Count(at, 4, &words, nullptr)) {
        out->debugTable = data.debug_image + at + 4;
        out->debugWords = static_cast<int32_t>(words);
    }
    uint32_t holder = 0, text = 0;
    const char* source = nullptr;
    if (slot + 4 <= data.debug_scripts.length && debug.U32(data.debug_scripts.offset + slot, &holder) && holder != 0 &&
        debug.U32(holder, &text) && debug.Text(text, &source)) {
        out->sourceText = source;
    }
}

bool DescribeLoadedCode(int32_t index, CodeRecordInfo* out) {
    if (s_codeGame == nullptr || index < 0 || static_cast<size_t>(index) >= s_codeGame->code.size()) return false;
    const CodeEntry& entry = s_codeGame->code[static_cast<size_t>(index)];
    if (entry.record == 0) return false;
    *out = CodeRecordInfo{};
    out->name = entry.name;
    out->code = s_codeGame->image + entry.bytecode;
    out->length = static_cast<int32_t>(entry.length);
    out->localCount = entry.locals;
    out->argCount = entry.arguments;
    out->startOffset = static_cast<int32_t>(entry.block_offset);
    DescribeDebugInfo(*s_codeGame, index, out);
    return true;
}

// The loader's half of the bytecode hooks: the code table of the loaded file.
void InstallBytecodeHooks(const GameData* data) {
    s_codeGame = data;
    BytecodeHooks hooks{};
    if (data != nullptr) {
        hooks.codeCount = LoadedCodeCount;
        hooks.describe = DescribeLoadedCode;
        hooks.strings = data->strings.empty() ? nullptr : data->strings.data();
        hooks.stringCount = static_cast<int32_t>(data->strings.size());
        hooks.localCount = data->local_count > 0 ? data->local_count : 0;
    }
    CoreHooks core = Core_Hooks();
    core.bytecode = hooks;
    Core_SetHooks(core);
    VM_ResetStringCache();
}

// Ends the game (child run) or leaves the process to end; asks the run hooks for the former.
void EndChildGame() {
    if (const auto endGame = Core_Hooks().errors.run.endGame; endGame != nullptr) endGame(-100);
}

// Counts the entries of a null-ended reference list.
template <typename Ref>
int32_t ListLength(Ref* const* list) {
    int32_t count = 0;
    while (list != nullptr && list[count] != nullptr) ++count;
    return count;
}

bool ResolveFileVariables(GameData& data) {
    if (!data.has_variables) return true;
    const bool new_format = data.header.NewFormats();
    return VARI_PatchChains(data, [new_format](const VariableRecord& record, int32_t* id) {
        if (new_format) {
            const int32_t scope = record.id == SCOPE_BUILTIN ? SCOPE_BUILTIN : record.scope;
            *id = Variable_SetName(record.name, scope, record.id);
        } else {
            *id = Variable_FindAny(record.name);
        }
        if (*id >= 0) return true;
        // A child run goes on loading: the unresolved uses keep the id -1.
        return Code_ReportMissingName("variable", record.name);
    });
}

bool ResolveFileFunctions(GameData& data) {
    if (!data.has_functions) return true;
    if (!FUNC_PatchChains(data, [](const FunctionRecord& record, int32_t* id) {
            if (Function_Find(record.name, id)) return true;
            *id = -1;
            return Code_ReportMissingName("function", record.name);
        })) {
        return false;
    }
    if (data.header.NewFormats() && data.code_locals.length >= 4 &&
        !Variable_LoadLocals(data.image, data.size, data.code_locals.offset)) {
        return Chunk_Fail(data, "FUNC", "the code locals tables lie outside the image");
    }
    return true;
}

// The link record's reference lists: variables by Variable_FindAny, functions by Function_Find,
// the function names in list order forming the compiled code's call table.
bool ResolveLinkRecord(GameData& data) {
    CodeLinkRecord* link = data.link;
    if (link == nullptr) return true;
    for (int32_t i = 0; link->variables != nullptr && link->variables[i] != nullptr; ++i) {
        VariableRef* ref = link->variables[i];
        if (ref->name == nullptr) continue;
        ref->id = Variable_FindAny(ref->name);
        if (ref->id < 0 && !Code_ReportMissingName("variable", ref->name)) return false;
    }
    const int32_t count = ListLength(link->functions);
    if (count == 0) return true;
    if (count > COMPILED_CALL_TABLE_SIZE) {
        return Chunk_Fail(data, "link record",
                          "the compiled code names " + std::to_string(count) + " built-ins, more than " +
                              std::to_string(COMPILED_CALL_TABLE_SIZE) + " call-table slots");
    }
    std::vector<const char*> names(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        FunctionRef* ref = link->functions[i];
        names[static_cast<size_t>(i)] = ref->name != nullptr ? ref->name : "";
        if (!Function_Find(names[static_cast<size_t>(i)], &ref->id)) {
            ref->id = -1;
            if (!Code_ReportMissingName("function", names[static_cast<size_t>(i)])) return false;
        }
    }
    // Every name was checked above; a child run may go on with unresolved slots.
    Compiled_ResolveCallTable(names.data(), count);
    return true;
}

bool LoadScripts(GameData& data) {
    Script_Init();
    const ChunkRange* scripts = data.FindKept("SCPT");
    std::string error;
    if (scripts != nullptr && !Script_Load(data.image, data.size, scripts->offset, scripts->length, &error)) {
        return Chunk_Fail(data, "SCPT", error);
    }
    s_globalCode.clear();
    const ChunkRange* global = data.FindKept("GLOB");
    if (global != nullptr && !Code_ReadGlobalCodeList(data, *global, &s_globalCode)) return false;
    ScriptPrepareContext context{};
    context.globalCode = s_globalCode.empty() ? nullptr : s_globalCode.data();
    context.globalCodeCount = static_cast<int32_t>(s_globalCode.size());
    // The instances table gives the global-scope instance its CInstance face; until then the
    // global start-up code runs with no self.
    context.globalObject = nullptr;
    context.scriptObjectMode = data.header.ScriptObjects();
    Script_SetPrepareContext(context);
    return true;
}

} // namespace

bool Code_ReportMissingName(const char* kind, const char* name) {
    std::string text =
        std::string("Error on load\nUnable to find ") + kind + " " + (name != nullptr ? name : "") + "\n";
    Error_Display(text.c_str(), true);
    if (!g_ErrorState.childRun) return false;
    EndChildGame();
    return true;
}

bool Code_ReadGlobalCodeList(GameData& data, const ChunkRange& chunk, std::vector<int32_t>* codes) {
    std::vector<uint32_t> words;
    std::string error;
    if (!data.Image().Part(chunk.offset, chunk.length).Words(chunk.offset, &words, &error)) {
        return Chunk_Fail(data, "GLOB", error);
    }
    codes->assign(words.begin(), words.end());
    return true;
}

bool Code_PrepareCompiledCode(GameData& data) {
    CodeLinkRecord* link = data.link;
    if (link != nullptr && link->function_table != nullptr && link->function_count > 0) {
        Code_SetCompiledTable(link->function_table, link->function_count);
    }
    if (Variable_GlobalObject() != nullptr) return true;

    // Slots of the compiled code's variables and of the file's variable chunk share one table.
    const int32_t globals = std::max({link != nullptr ? link->global_count : 0, data.global_count, 0});
    const int32_t instances = std::max({link != nullptr ? link->instance_count : 0, data.instance_count, 0});
    // The counts come from the file: more slots than a game may have would make the global-scope
    // instance (and the name tables) allocate whatever the file asks for.
    for (const auto& [count, what] : {std::pair{globals, "global"}, std::pair{instances, "instance"}}) {
        if (count > GAME_VARIABLE_SLOT_LIMIT) {
            return Chunk_Fail(data, "VARI",
                              std::string(what) + " variable count " + std::to_string(count) + " is more than the " +
                                  std::to_string(GAME_VARIABLE_SLOT_LIMIT) + " slots a game may have");
        }
    }
    Variable_SetUseGameFileTables(data.header.NewFormats() || (link != nullptr && link->instance_count > 0));
    Variable_Init(globals, instances);
    if (link != nullptr) {
        // The reference list is null-ended; it may name fewer variables than there are slots.
        const int32_t named = ListLength(link->variables);
        const int32_t link_instances = std::min(std::max(link->instance_count, 0), named);
        const int32_t link_globals = std::min(std::max(link->global_count, 0), named);
        for (int32_t i = 0; i < link_instances; ++i) {
            if (link->variables[i]->name != nullptr) Variable_SetName(link->variables[i]->name, SCOPE_SELF, i);
        }
        for (int32_t i = 0; i < link_globals; ++i) {
            if (link->variables[i]->name != nullptr) Variable_SetName(link->variables[i]->name, SCOPE_GLOBAL, i);
        }
        for (int32_t i = 0; i < named; ++i) {
            VariableRef* ref = link->variables[i];
            if (ref->id == -1 && ref->name != nullptr) ref->id = Variable_BuiltIn_Find(ref->name);
        }
    }

    s_globalInstance = ZOObjectBase_Create(std::max(globals, instances), VALUE_UNSET, true);
    s_globalInstance->m_className = nullptr;
    Variable_SetGlobalObject(s_globalInstance);
    return true;
}

bool Code_ResolveAll(GameData& data) {
    s_codeEntryCount = static_cast<int32_t>(data.code.size());
    InstallBytecodeHooks(&data);
    // Scripts first: function names resolve to scripts before built-ins.
    return LoadScripts(data) && ResolveFileVariables(data) && ResolveFileFunctions(data) && ResolveLinkRecord(data);
}

namespace {

// The event code object of a code entry, made on first use; null outside the compiled table and
// the code table.
CCode* GameResolve_EventCode(int32_t code_index) {
    const int32_t entries = std::max(Code_CompiledCount(), s_codeEntryCount);
    if (code_index < 0 || code_index >= entries) return nullptr;
    if (s_eventCode.size() < static_cast<size_t>(entries)) s_eventCode.resize(static_cast<size_t>(entries));
    std::unique_ptr<CCode>& code = s_eventCode[static_cast<size_t>(code_index)];
    if (code == nullptr) code = std::make_unique<CCode>(code_index, 0);
    return code.get();
}

} // namespace

bool GameCode_RunEvent(int32_t code_index, CInstance* self, CInstance* other) {
    CCode* code = GameResolve_EventCode(code_index);
    return code != nullptr && Code_ExecuteEvent(self, other, code);
}

CompiledEvent GameCode_EventFunction(int32_t code_index) {
    return Code_EventFunction(GameResolve_EventCode(code_index));
}

void GameCode_Free() {
    // The dispatcher may keep functions found through the code objects: they go with them.
    Object_EventsChanged();
    s_eventCode.clear();
    s_globalCode.clear();
    s_codeEntryCount = 0;
    if (s_codeGame != nullptr) InstallBytecodeHooks(nullptr);
    if (s_globalInstance != nullptr) {
        if (Variable_GlobalObject() == s_globalInstance) Variable_SetGlobalObject(nullptr);
        ZOObjectBase_Release(s_globalInstance);
        s_globalInstance = nullptr;
    }
}
