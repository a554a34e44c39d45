// Code objects: one runnable piece of game code (object event, script, creation code,
// global start-up code) each.
//
// A code object runs the compiled function of its code-entry index (compiled-code mode:
// the game's functions are linked in and listed in code-entry order), or bytecode through
// the interpreter, or gives a stored constant. Code-entry indices come from the game file,
// so every look-up by index checks its range: an index outside the compiled table or the
// code table makes an entry with nothing to run.
#pragma once

#include "core/Error_Runtime.h"
#include "core/Value_RValue.h"
#include "core/vm/VM_Buffer.h"

#include <cstdint>

class CInstance;

// An object event: (self, other), no result.
using CompiledEvent = void (*)(CInstance* self, CInstance* other);
// A script: (self, other, result, argument count, pointers to the arguments) -> result.
using CompiledScript = RValue& (*)(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

// One entry of the compiled function table: a script entry fills `script`, an event entry
// `event`.
struct CompiledCodeEntry {
    const char* name;
    CompiledEvent event;
    CompiledScript script;
};

// Installs the compiled function table and turns compiled-code mode on (null: off).
void Code_SetCompiledTable(const CompiledCodeEntry* entries, int32_t count);
bool Code_IsCompiledMode();
// The entry of a code-entry index, or null out of range.
const CompiledCodeEntry* Code_CompiledEntry(int32_t index);
int32_t Code_CompiledCount();

// The execution switch ("-oldexec" turns it off: no code runs, every run succeeds).
void Code_SetExecution(bool on);
extern bool g_CodeExecutionOn;

// What the game file's code table says of one entry.
struct CodeRecordInfo {
    const char* name;
    const uint8_t* code;
    int32_t length;
    int32_t localCount;
    int32_t argCount;
    int32_t startOffset;
    const char* sourceText;    // from the debug-information file, or null
    const uint8_t* debugTable; // {bytecode offset, source position} pairs, or null
    int32_t debugWords;
};

// The bytecode side of the loaded game file, installed by the game-file loader; bytecode
// entries run through the interpreter (VM::Exec).
struct BytecodeHooks {
    int32_t (*codeCount)();                               // entries in the code table
    bool (*describe)(int32_t index, CodeRecordInfo* out); // false: no such entry
    const char* const* strings;                           // the string table push.s reads
    int32_t stringCount;
    int32_t localCount; // locals of the variable chunk
};
// True when the game file carries bytecode (a code table with entries).
bool Code_HasBytecode();

enum CodeKind : int32_t {
    CODE_KIND_NONE = 0,
    CODE_KIND_RUN = 1,
    CODE_KIND_RUN_CONSTRUCTOR = 2,
    CODE_KIND_CONSTANT = 3,
};

class CCode {
public:
    // flag 1 gives kind 2 (constructor), else kind 1; both run alike.
    CCode(int32_t index, int32_t flag);
    virtual ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    // Makes the entry a constant: every run copies the value into the result.
    void SetConstant(const RValue& value);

    CCode* m_pNext = nullptr;
    int32_t m_kind = CODE_KIND_NONE;
    bool m_valid = false;
    const char* m_text = "";
    RValue m_value;
    VMBuffer* m_pCode = nullptr;
    VMBuffer* m_pDebug = nullptr;
    const char* m_textAgain = "";
    const char* m_name = nullptr;
    int32_t m_index = -1;
    const CompiledCodeEntry* m_pCompiled = nullptr;
    bool m_keepListed = false;
    int32_t m_startOffset = 0;
    int32_t m_localCount = 0;
    int32_t m_argCount = 0;
};

// The global list of code objects with an index of 0 or more.
CCode* Code_FirstListed();
int32_t Code_ListedCount();

// The compiled event function that runs `code` (a runnable entry of the compiled table with an
// event function), or null when the code runs some other way or not at all.
CompiledEvent Code_EventFunction(const CCode* code);
// Runs the compiled event function of a code object (Code_EventFunction) as Code_Execute runs
// that code: nothing with execution off; false when the function flagged an error. Callers that
// keep the function of a code object call this instead of going through the object each time.
inline bool Code_RunEventFunction(CompiledEvent event, CInstance* self, CInstance* other) {
    if (!g_CodeExecutionOn) return true;
    g_ErrorState.errorOccurred = false;
    event(self, other);
    return !g_ErrorState.errorOccurred;
}

// Runs one entry; false when it flagged an error.
bool Code_Execute(CInstance* self, CInstance* other, CCode* code, RValue& result);
// Code_Execute of an object event's code, its result dropped.
bool Code_ExecuteEvent(CInstance* self, CInstance* other, CCode* code);
// Code_Execute, reporting the last error text (non-fatal) when it fails.
bool Code_ExecuteChecked(CInstance* self, CInstance* other, CCode* code, RValue& result);
// Code_Execute, setting the result to the string "ERROR" when it fails.
bool Code_ExecuteOrError(CInstance* self, CInstance* other, CCode* code, RValue& result);

// The code-entry table of room and instance creation code: position -> entry.
int32_t Code_AddEntry(int32_t index, int32_t flag);
CCode* Code_GetEntry(int32_t position);
int32_t Code_EntryCount();
// Deletes every entry of the table and frees it.
void Code_FreeEntries();

// Scratch memory of compiled game code (not cleared).
void* Code_Alloc(size_t size);
void* Code_ReAlloc(void* block, size_t size);
void Code_Free(void* block);

// Shutdown of the code module: the code-entry table of room and instance creation code goes.
void Code_Shutdown();
