// Scripts: named resources bound to code entries, found by name and run by index.
//
// The table is an AssetTable of scripts and copies of their names, with empty slots allowed. A compiled script is
// called with pointers to its arguments and consumes them: after the call every argument value is released and left
// undefined.
#pragma once

#include "core/Code_Entry.h"
#include "core/Value_RValue.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CInstance;

// A record of the game file's script chunk.
struct ScriptRecord {
    const char* name;
    int32_t codeIndex;
};

class CScript {
public:
    CScript() = default;
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    void LoadFromChunk(const ScriptRecord& record);
    bool PrepareCode();
    CCode* GetCode() const { return m_pCode; }
    const CompiledCodeEntry* GetCompiled() const { return m_pCompiled; }
    const char* GetText() const { return m_text != nullptr ? m_text : ""; }

    CCode* m_pCode = nullptr;
    const CompiledCodeEntry* m_pCompiled = nullptr;
    int32_t m_codeIndex = -1;
    const char* m_text = nullptr; // source text of games that carry it
    const char* m_name = nullptr; // into the game file
    int32_t m_nativeTag = 0;
};

// Deletes every script and frees both arrays (before the chunks are read).
void Script_Init();
// Reads the script chunk: {u32 count, count u32 record offsets (0: empty slot)} with
// records {u32 name offset, u32 code index}, offsets from the start of the game file; the
// records lie inside the chunk, the names inside the file. False (and an empty table) otherwise,
// with what is wrong in `error`.
bool Script_Load(const uint8_t* file, size_t fileSize, size_t chunkOffset, size_t chunkSize,
                 std::string* error = nullptr);
// Fills the table from records already read (a null name gives an empty slot).
bool Script_LoadRecords(const ScriptRecord* records, int32_t count);

// What preparation runs besides binding: the global start-up code list and its object.
struct ScriptPrepareContext {
    const int32_t* globalCode;
    int32_t globalCodeCount;
    CInstance* globalObject;
    bool scriptObjectMode;
};
void Script_SetPrepareContext(const ScriptPrepareContext& context);
bool Script_Prepare();

void Script_Free();
void Script_FreeAll();
int32_t Script_Number();
bool Script_Exists(int32_t index);
const char* Script_Name(int32_t index);
// Of the scripts that hold the name, the one of the highest index; -1 when none does.
int32_t Script_Find(const char* name);
CScript* Script_Data(int32_t index);
// Runs script `index` with `argc` argument values (consumed: released after the call).
bool Script_Perform(int32_t index, CInstance* self, CInstance* other, int argc, RValue& result, RValue* args);

// The argument globals of the running script call (argument0.., argument_count).
extern RValue* g_pArgumentValues;
extern int32_t g_ArgumentCount;
