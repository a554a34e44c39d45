/*
 * Holds the game's scripts in one table and carries them from file bytes to execution. Loading
 * turns the chunk into records and each named record into a table slot; preparation binds every
 * script to bytecode or a compiled entry and then runs the global code; after that Script_Perform
 * can run a script by index. Loading and Script_SetPrepareContext therefore come before
 * Script_Prepare. The argument globals describe the innermost running call, and each call puts
 * back the values it found.
 */
#include "core/Script_Table.h"

#include "core/Asset_Table.h"
#include "core/Byte_Reader.h"
#include "core/Error_Runtime.h"
#include "core/Memory_Manager.h"
#include "core/Value_Model.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

RValue* g_pArgumentValues = nullptr;
int32_t g_ArgumentCount = 0;

namespace {
// A name shared by several scripts answers the last of them.
AssetTable<CScript> s_scripts(AssetNameOrder::Last);
// The struct is copied, but not the code list it points to, which must live until Script_Prepare
// has run. While it is all zero, no global code runs.
ScriptPrepareContext s_prepare = {};

// Most arguments a compiled script is passed without a heap block for the pointers.
constexpr int kStackArguments = 32;

bool ReadScriptRecords(const ByteReader& image, size_t chunkOffset, size_t chunkSize,
                       std::vector<ScriptRecord>* records, std::string* error) {
    auto refuse = [error](std::string detail) {
        if (error != nullptr) *error = std::move(detail);
        return false;
    };
    if (!image.Contains(chunkOffset, chunkSize)) return refuse("runs past the end of the game file");
    const ByteReader chunk = image.Part(chunkOffset, chunkSize);
    std::vector<uint32_t> offsets;
    if (!chunk.List(&offsets, error)) return false;
    // A slot whose offset is 0 keeps this null name, which Script_LoadRecords takes as empty.
    records->assign(offsets.size(), ScriptRecord{nullptr, -1});
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (offsets[i] == 0) continue;
        ScriptRecord& record = (*records)[i];
        uint32_t nameOffset = 0;
        const std::string which = "script " + std::to_string(i) + ": ";
        // Widened to 64 bits so that the sum cannot wrap: in 32 bits, 0xFFFFFFFE + 4 would become
        // 2, a position near the chunk's start.
        if (!chunk.U32(offsets[i], &nameOffset) || !chunk.I32(uint64_t(offsets[i]) + 4, &record.codeIndex))
            return refuse(which + "its record runs past the chunk");
        if (!chunk.Text(nameOffset, &record.name) || record.name == nullptr)
            return refuse(which + "its name offset does not name a text in the game file");
    }
    return true;
}
} // namespace

CScript::~CScript() {
    delete m_pCode;
}

void CScript::LoadFromChunk(const ScriptRecord& record) {
    m_name = record.name;
    delete m_pCode;
    m_pCode = nullptr;
    m_codeIndex = record.codeIndex;
}

bool CScript::PrepareCode() {
    if (Code_IsCompiledMode()) {
        // m_pCode stays null in this mode, which is how Script_Perform knows to take the compiled
        // path. A null entry is not refused here; the call fails instead.
        m_pCompiled = Code_CompiledEntry(m_codeIndex);
        return true;
    }
    if (!Code_HasBytecode()) {
        Error_SetLastText("no code table");
        return false;
    }
    delete m_pCode;
    m_pCode = new CCode(m_codeIndex, 0);
    return true;
}

void Script_Init() {
    s_scripts.Clear();
}

bool Script_LoadRecords(const ScriptRecord* records, int32_t count) {
    s_scripts.Clear();
    if (count <= 0) return true;
    s_scripts.Resize(count);
    for (int32_t i = 0; i < count; ++i) {
        // Skipping a record keeps the later indices: in the records A, null, C, script C still has
        // index 2.
        if (records[i].name == nullptr) continue;
        auto script = std::make_unique<CScript>();
        script->LoadFromChunk(records[i]);
        s_scripts.Place(i, std::move(script), records[i].name);
    }
    return true;
}

bool Script_Load(const uint8_t* file, size_t fileSize, size_t chunkOffset, size_t chunkSize, std::string* error) {
    std::vector<ScriptRecord> records;
    // The records are all read before the table is filled. The vector may go afterwards, but the
    // names point into `file`, which must outlive the scripts.
    const bool ok = ReadScriptRecords(ByteReader(file, fileSize), chunkOffset, chunkSize, &records, error) &&
                    Script_LoadRecords(records.data(), static_cast<int32_t>(records.size()));
    if (!ok) s_scripts.Clear();
    return ok;
}

void Script_SetPrepareContext(const ScriptPrepareContext& context) {
    s_prepare = context;
}

bool Script_Prepare() {
    // Binding is finished for the whole table before global code runs, because that code may call
    // a script and an unbound one fails in Script_Perform.
    for (int32_t i = 0; i < s_scripts.Count(); ++i) {
        CScript* script = s_scripts.Data(i);
        if (script == nullptr || script->PrepareCode()) continue;
        char text[ERROR_MESSAGE_MAX];
        std::snprintf(text, sizeof text, "COMPILATION ERROR in Script: %s\n%s", Script_Name(i), Error_LastText());
        Error_Display(text, true);
        return false;
    }
    for (int32_t i = 0; i < s_prepare.globalCodeCount; ++i) {
        CCode code(s_prepare.globalCode[i], 0);
        RValue result = make_undefined();
        Code_ExecuteChecked(s_prepare.globalObject, s_prepare.globalObject, &code, result);
        RValue_Free(result);
    }
    if (s_prepare.scriptObjectMode) {
        for (int32_t i = 0; i < s_scripts.Count(); ++i) {
            CScript* script = s_scripts.Data(i);
            // Compiled scripts have no m_pCode, so this pass runs only bytecode scripts whose code
            // starts at offset 0.
            if (script == nullptr || script->m_pCode == nullptr || script->m_pCode->m_startOffset != 0) continue;
            RValue result = make_undefined();
            Script_Perform(i, s_prepare.globalObject, s_prepare.globalObject, 0, result, nullptr);
            RValue_Free(result);
        }
    }
    return true;
}

void Script_Free() {
    s_scripts.Clear();
}
void Script_FreeAll() {
    Script_Free();
}
int32_t Script_Number() {
    return s_scripts.Count();
}
bool Script_Exists(int32_t index) {
    return s_scripts.Exists(index);
}

const char* Script_Name(int32_t index) {
    return s_scripts.Name(index);
}

int32_t Script_Find(const char* name) {
    return s_scripts.Find(name);
}

CScript* Script_Data(int32_t index) {
    return s_scripts.Data(index);
}

bool Script_Perform(int32_t index, CInstance* self, CInstance* other, int argc, RValue& result, RValue* args) {
    if (!Script_Exists(index)) return false;
    CScript* script = s_scripts.Data(index);
    CCode* code = script->m_pCode;
    // A code object with nothing to interpret counts as success; `result` and the argument globals
    // stay untouched.
    if (code != nullptr && (code->m_pCompiled != nullptr || code->m_pCode == nullptr || code->m_pCode->m_length == 0))
        return true;
    // With no array there is nothing to point at or release, so a count of 3 with null `args`
    // becomes 0.
    if (argc < 0 || (argc > 0 && args == nullptr)) argc = 0;

    // Kept in locals so that nested calls unwind like a stack: if a script with 2 arguments calls
    // one with 5, the count reads 5 inside and 2 again afterwards.
    RValue* savedValues = g_pArgumentValues;
    int32_t savedCount = g_ArgumentCount;
    g_pArgumentValues = args;
    g_ArgumentCount = argc;

    bool ok = true;
    if (code != nullptr) {
        ok = Code_ExecuteOrError(self, other, code, result);
        if (!ok) {
            // Built in a local buffer first, because the new text quotes the last error text that
            // it then replaces.
            char text[1024];
            std::snprintf(text, sizeof text, "In script %s:\n%s", Script_Name(index), Error_LastText());
            Error_SetLastText(text);
        }
    } else if (script->m_pCompiled != nullptr && script->m_pCompiled->script != nullptr) {
        RValue* stackPointers[kStackArguments];
        RValue** pointers = stackPointers;
        // 32 arguments still fit the stack array; 33 take a heap block, which the comparison after
        // the call recognises and frees.
        if (argc > kStackArguments)
            pointers = static_cast<RValue**>(
                MemoryManager::Alloc(sizeof(RValue*) * static_cast<size_t>(argc), __FILE__, __LINE__, false));
        for (int i = 0; i < argc; ++i) pointers[i] = &args[i];
        script->m_pCompiled->script(self, other, result, argc, pointers);
        if (pointers != stackPointers) MemoryManager::Free(pointers);
    } else {
        ok = false;
    }
    // Reached after success and failure alike, so a caller that needs an argument later must copy
    // it beforehand.
    for (int i = 0; i < argc; ++i) RValue_Free(args[i]);

    g_pArgumentValues = savedValues;
    g_ArgumentCount = savedCount;
    return ok;
}
