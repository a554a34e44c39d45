/*
 * Turns code indices into CCode objects and runs them, through functions of a compiled table or
 * through bytecode in the VM. The constructor picks the source by the mode in force, so the
 * compiled table has to be set before entries are added. Code_AddEntry fills an array that owns
 * its entries, while objects with a non-negative index also link themselves into a global list.
 * Code_Execute is the common way to run one, and its wrappers differ in how they treat the result
 * and a failure.
 */
#include "core/Code_Entry.h"

#include "core/Core_Hooks.h"
#include "core/Error_Runtime.h"
#include "core/Memory_Manager.h"
#include "core/Profiler_Marker.h"
#include "core/Value_Model.h"
#include "core/vm/VM_Exec.h"

#include <cstring>

namespace {
const CompiledCodeEntry* s_compiled = nullptr;
int32_t s_compiledCount = 0;

CCode* s_firstCode = nullptr;
int32_t s_codeCount = 0;

CCode** s_entries = nullptr;
int32_t s_entryCount = 0;
int32_t s_entryCapacity = 0;

// Capacity of the first entry table when the game has no code count to offer.
constexpr int32_t kFirstEntryCapacity = 16;

int32_t GameCodeCount() {
    if (Code_IsCompiledMode()) return s_compiledCount;
    return Core_Hooks().bytecode.codeCount != nullptr ? Core_Hooks().bytecode.codeCount() : 0;
}
} // namespace

bool g_CodeExecutionOn = true;

// The array is kept by pointer, not copied, and CCode objects point into it, so it must outlive
// them. A null array or a count of 0 or less turns compiled mode off.
void Code_SetCompiledTable(const CompiledCodeEntry* entries, int32_t count) {
    s_compiled = count > 0 ? entries : nullptr;
    s_compiledCount = s_compiled != nullptr ? count : 0;
}
bool Code_IsCompiledMode() {
    return s_compiled != nullptr;
}
const CompiledCodeEntry* Code_CompiledEntry(int32_t index) {
    if (index < 0 || index >= s_compiledCount) return nullptr;
    return &s_compiled[index];
}
int32_t Code_CompiledCount() {
    return s_compiledCount;
}

void Code_SetExecution(bool on) {
    g_CodeExecutionOn = on;
}

bool Code_HasBytecode() {
    return Core_Hooks().bytecode.codeCount != nullptr && Core_Hooks().bytecode.codeCount() > 0;
}

CCode::CCode(int32_t index, int32_t flag) : m_value(make_undefined()), m_index(index) {
    if (Code_IsCompiledMode()) {
        m_pCompiled = Code_CompiledEntry(index);
        m_name = m_pCompiled != nullptr ? m_pCompiled->name : nullptr;
    } else {
        // Code, text and debug data come from the describe hook; without the hook, or when it
        // returns false, none of these fields are filled from a record.
        CodeRecordInfo info{};
        if (index >= 0 && Core_Hooks().bytecode.describe != nullptr && Core_Hooks().bytecode.describe(index, &info)) {
            m_name = info.name;
            if (info.sourceText != nullptr) m_text = info.sourceText;
            m_pCode = new VMBuffer(info.code, info.length, info.localCount, info.argCount);
            m_startOffset = info.startOffset;
            m_localCount = info.localCount;
            m_argCount = info.argCount;
            // The table's length comes in 4-byte words and is turned into bytes, so 10 words make
            // 40.
            if (info.debugTable != nullptr) m_pDebug = new VMBuffer(info.debugTable, info.debugWords * 4, 0, 0);
        }
    }
    m_textAgain = m_text;
    m_valid = true;
    m_kind = flag == 1 ? CODE_KIND_RUN_CONSTRUCTOR : CODE_KIND_RUN;
    // The newest object goes to the head of the list. A negative index is never listed, and the
    // destructor tests the same condition before it unlinks.
    if (index >= 0) {
        m_pNext = s_firstCode;
        s_firstCode = this;
        ++s_codeCount;
    }
}

CCode::~CCode() {
    if (!m_keepListed && m_index >= 0) {
        // Walking the links instead of the nodes lets the head and a middle node be removed by the
        // same assignment.
        for (CCode** link = &s_firstCode; *link != nullptr; link = &(*link)->m_pNext) {
            if (*link == this) {
                *link = m_pNext;
                --s_codeCount;
                break;
            }
        }
    }
    RValue_Free(m_value);
    delete m_pCode;
    delete m_pDebug;
}

// The new kind wins over compiled code or bytecode the object may hold: Code_Execute then hands
// out the value and runs nothing.
void CCode::SetConstant(const RValue& value) {
    RValue_Assign(m_value, value);
    m_kind = CODE_KIND_CONSTANT;
}

CCode* Code_FirstListed() {
    return s_firstCode;
}
int32_t Code_ListedCount() {
    return s_codeCount;
}

CompiledEvent Code_EventFunction(const CCode* code) {
    if (code == nullptr || code->m_kind <= CODE_KIND_NONE || code->m_kind == CODE_KIND_CONSTANT) return nullptr;
    return code->m_pCompiled != nullptr ? code->m_pCompiled->event : nullptr;
}

bool Code_Execute(CInstance* self, CInstance* other, CCode* code, RValue& result) {
    // Event functions go first, so they run even with execution switched off, and result is not
    // written on this path.
    if (const CompiledEvent event = Code_EventFunction(code)) return Code_RunEventFunction(event, self, other);
    if (!g_CodeExecutionOn) return true;
    // The flag is cleared before each run because the return value is read from it; an old error
    // would otherwise count against this code.
    g_ErrorState.errorOccurred = false;
    // Having nothing to run counts as success and leaves result as the caller passed it.
    if (code == nullptr || code->m_kind <= CODE_KIND_NONE) return true;
    if (code->m_kind == CODE_KIND_CONSTANT) {
        RValue_Assign(result, code->m_value);
        return true;
    }
    if (code->m_pCompiled != nullptr) {
        if (code->m_pCompiled->script != nullptr) code->m_pCompiled->script(self, other, result, 0, nullptr);
    } else if (code->m_pCode != nullptr && code->m_pCode->m_length > 0) {
        ProfilerMarkerScope marker(PROFILER_CATEGORY_CODE, static_cast<uint32_t>(code->m_index));
        VM::Exec(code, self, other, &result, nullptr, 0, nullptr, nullptr);
    }
    // Errors are only flagged (not reported) while the debugger catches them.
    return !g_ErrorState.errorOccurred;
}

bool Code_ExecuteEvent(CInstance* self, CInstance* other, CCode* code) {
    // An event's value is of no use to the caller, but it may hold something to release, so it is
    // freed here.
    RValue result = make_undefined();
    const bool ran = Code_Execute(self, other, code, result);
    RValue_Free(result);
    return ran;
}

bool Code_ExecuteChecked(CInstance* self, CInstance* other, CCode* code, RValue& result) {
    bool ok = Code_Execute(self, other, code, result);
    if (!ok) {
        Error_ReportRuntime(Error_LastText(), false);
        // Once reported, the error is cleared, so the false return is what tells the caller.
        g_ErrorState.errorOccurred = false;
    }
    return ok;
}

bool Code_ExecuteOrError(CInstance* self, CInstance* other, CCode* code, RValue& result) {
    bool ok = Code_Execute(self, other, code, result);
    if (!ok) {
        // Whatever the failed run left in result is released before the text replaces it.
        RValue_Free(result);
        RValue_SetString(result, "ERROR");
    }
    return ok;
}

int32_t Code_AddEntry(int32_t index, int32_t flag) {
    if (s_entryCount >= s_entryCapacity) {
        // Grows by half: 16 becomes 24, then 36. From 0 the formula gives 0, so the first table
        // takes the game's code count, or 16 when that is 0 too.
        int32_t capacity = (s_entryCapacity * 3 + 1) / 2;
        if (capacity <= s_entryCapacity) capacity = GameCodeCount();
        if (capacity <= s_entryCapacity) capacity = s_entryCapacity + kFirstEntryCapacity;
        auto* grown = static_cast<CCode**>(MemoryManager::ReAlloc(
            s_entries, sizeof(CCode*) * static_cast<size_t>(capacity), __FILE__, __LINE__, true));
        if (grown == nullptr) return -1;
        s_entries = grown;
        s_entryCapacity = capacity;
    }
    CCode* entry = nullptr;
    // An index of -1, or a game without code, stores null but still uses up a position, so later
    // positions keep matching the order of the calls.
    if ((Code_HasBytecode() || Code_IsCompiledMode()) && index != -1) entry = new CCode(index, flag);
    s_entries[s_entryCount] = entry;
    return s_entryCount++;
}

CCode* Code_GetEntry(int32_t position) {
    if (position < 0 || position >= s_entryCount) return nullptr;
    return s_entries[position];
}

int32_t Code_EntryCount() {
    return s_entryCount;
}

void Code_FreeEntries() {
    // Deleting an entry also takes it off the global list, unless m_keepListed is set. The resets
    // below let Code_AddEntry start again from an empty table.
    for (int32_t i = 0; i < s_entryCount; ++i) delete s_entries[i];
    MemoryManager::Free(s_entries);
    s_entries = nullptr;
    s_entryCount = 0;
    s_entryCapacity = 0;
}

void* Code_Alloc(size_t size) {
    return MemoryManager::Alloc(size, __FILE__, __LINE__, false);
}
void* Code_ReAlloc(void* block, size_t size) {
    return MemoryManager::ReAlloc(block, size, __FILE__, __LINE__);
}
void Code_Free(void* block) {
    MemoryManager::Free(block);
}

// Only the entries go; the compiled table and the execution switch stay as they are.
void Code_Shutdown() {
    Code_FreeEntries();
}
