#include "core/Script_Table.h"

#include "core/Asset_Table.h"
#include "core/Error_Runtime.h"
#include "core/Memory_Manager.h"
#include "core/Value_Model.h"

#include <cstdio>
#include <cstring>
#include <memory>

RValue* g_pArgumentValues = nullptr;
int32_t g_ArgumentCount = 0;

namespace {
// A name shared by several scripts answers the last of them.
AssetTable<CScript> s_scripts(AssetNameOrder::Last);
ScriptPrepareContext s_prepare = {};

// Most arguments a compiled script is passed without a heap block for the pointers.
constexpr int kStackArguments = 32;

bool ReadU32(const uint8_t* file, size_t fileSize, size_t at, uint32_t* out) {
    if (at > fileSize || fileSize - at < 4) return false;
    *out = static_cast<uint32_t>(file[at]) | static_cast<uint32_t>(file[at + 1]) << 8 |
           static_cast<uint32_t>(file[at + 2]) << 16 | static_cast<uint32_t>(file[at + 3]) << 24;
    return true;
}

// A zero-terminated text at `at` that ends inside the file, or null.
const char* TextAt(const uint8_t* file, size_t fileSize, size_t at) {
    if (at >= fileSize) return nullptr;
    if (std::memchr(file + at, 0, fileSize - at) == nullptr) return nullptr;
    return reinterpret_cast<const char*>(file + at);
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
        if (records[i].name == nullptr) continue;
        auto script = std::make_unique<CScript>();
        script->LoadFromChunk(records[i]);
        s_scripts.Place(i, std::move(script), records[i].name);
    }
    return true;
}

bool Script_Load(const uint8_t* file, size_t fileSize, size_t chunkOffset, size_t chunkSize) {
    if (file == nullptr || chunkOffset > fileSize || fileSize - chunkOffset < chunkSize) return false;
    const size_t chunkEnd = chunkOffset + chunkSize;
    uint32_t count = 0;
    if (chunkSize < 4 || !ReadU32(file, chunkEnd, chunkOffset, &count)) return false;
    if (count > (chunkSize - 4) / 4) return false;
    auto* records = static_cast<ScriptRecord*>(
        MemoryManager::Alloc(sizeof(ScriptRecord) * (count > 0 ? count : 1), __FILE__, __LINE__, true));
    bool ok = records != nullptr;
    for (uint32_t i = 0; ok && i < count; ++i) {
        uint32_t recordOffset = 0;
        ReadU32(file, chunkEnd, chunkOffset + 4 + 4 * static_cast<size_t>(i), &recordOffset);
        if (recordOffset == 0) {
            records[i] = {nullptr, -1};
            continue;
        }
        uint32_t nameOffset = 0;
        uint32_t codeIndex = 0;
        ok = ReadU32(file, fileSize, recordOffset, &nameOffset) &&
             ReadU32(file, fileSize, static_cast<size_t>(recordOffset) + 4, &codeIndex);
        const char* name = ok ? TextAt(file, fileSize, nameOffset) : nullptr;
        ok = ok && name != nullptr;
        records[i] = {name, static_cast<int32_t>(codeIndex)};
    }
    if (ok) ok = Script_LoadRecords(records, static_cast<int32_t>(count));
    MemoryManager::Free(records);
    if (!ok) s_scripts.Clear();
    return ok;
}

void Script_SetPrepareContext(const ScriptPrepareContext& context) {
    s_prepare = context;
}

bool Script_Prepare() {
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
    if (code != nullptr && (code->m_pCompiled != nullptr || code->m_pCode == nullptr || code->m_pCode->m_length == 0))
        return true;
    if (argc < 0 || (argc > 0 && args == nullptr)) argc = 0;

    RValue* savedValues = g_pArgumentValues;
    int32_t savedCount = g_ArgumentCount;
    g_pArgumentValues = args;
    g_ArgumentCount = argc;

    bool ok = true;
    if (code != nullptr) {
        ok = Code_ExecuteOrError(self, other, code, result);
        if (!ok) {
            char text[1024];
            std::snprintf(text, sizeof text, "In script %s:\n%s", Script_Name(index), Error_LastText());
            Error_SetLastText(text);
        }
    } else if (script->m_pCompiled != nullptr && script->m_pCompiled->script != nullptr) {
        RValue* stackPointers[kStackArguments];
        RValue** pointers = stackPointers;
        if (argc > kStackArguments)
            pointers = static_cast<RValue**>(
                MemoryManager::Alloc(sizeof(RValue*) * static_cast<size_t>(argc), __FILE__, __LINE__, false));
        for (int i = 0; i < argc; ++i) pointers[i] = &args[i];
        script->m_pCompiled->script(self, other, result, argc, pointers);
        if (pointers != stackPointers) MemoryManager::Free(pointers);
    } else {
        ok = false;
    }
    for (int i = 0; i < argc; ++i) RValue_Free(args[i]);

    g_pArgumentValues = savedValues;
    g_ArgumentCount = savedCount;
    return ok;
}
