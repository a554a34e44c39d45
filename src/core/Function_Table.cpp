/*
 * Keeps the built-in functions in one growing array and turns names into function ids.
 * Registration appends a record and enters its name in a hash index, which maps the name to its
 * position in the array. Look-ups by name go through that index, and look-ups by number go
 * straight to the array after a range check. The array, its count and capacity, and the index are
 * file-wide state that must change together, without a lock here.
 */
#include "core/Function_Table.h"

#include "core/Code_Entry.h"
#include "core/Console_Output.h"
#include "core/Core_Hooks.h"
#include "core/Memory_Manager.h"
#include "core/Script_Table.h"

#include <cstring>
#include <string>
#include <unordered_map>

const RFunction* g_pCurrentBuiltin = nullptr;

namespace {
RFunction* s_records = nullptr;
int32_t s_functionCount = 0;
int32_t s_capacity = 0;
// Name -> index of its first record, so that look-ups at load time and the registration's
// test for a name already taken cost one hash each.
std::unordered_map<std::string, int32_t>* s_index = nullptr;

// The extension function a name names (core's hook `functions.extensionFinder`), or -1.
int32_t FindExtension(const char* name) {
    const ExtensionFinder find = Core_Hooks().functions.extensionFinder;
    return find != nullptr ? find(name) : -1;
}

std::unordered_map<std::string, int32_t>& Index() {
    if (s_index == nullptr) s_index = new std::unordered_map<std::string, int32_t>();
    return *s_index;
}

// Length of a name that fits a record (1..63 bytes), else 0.
size_t FittingLength(const char* name) {
    // The scan stops at 64 bytes: a 63-byte name gives 63, while one of 64 or more gives 64 and so
    // 0, the same answer as null or empty.
    if (name == nullptr) return 0;
    size_t length = strnlen(name, FUNCTION_NAME_SIZE);
    return length < FUNCTION_NAME_SIZE ? length : 0;
}

// The name must not be null, since the search builds a std::string from it; callers test that
// first.
int32_t FindBuiltin(const char* name) {
    if (s_index == nullptr) return FUNCTION_ID_NONE;
    const auto found = s_index->find(name);
    return found != s_index->end() ? found->second : FUNCTION_ID_NONE;
}
} // namespace

bool Function_Add(const char* name, TRoutine function, int argCount, uint8_t flag) {
    size_t length = FittingLength(name);
    if (length == 0) {
        g_ErrorConsole->Output("Built-in name refused (empty or %zu bytes or longer): %.64s\n", FUNCTION_NAME_SIZE,
                               name != nullptr ? name : "(null)");
        return false;
    }
    if (s_functionCount >= s_capacity) {
        // The first record takes the capacity from 0 to 500, the 501st to 1000. Growth can move
        // the array, so record pointers obtained earlier may no longer hold, whereas indices stay
        // good.
        int32_t capacity = s_capacity + FUNCTION_TABLE_GROWTH;
        auto* grown = static_cast<RFunction*>(MemoryManager::ReAlloc(
            s_records, sizeof(RFunction) * static_cast<size_t>(capacity), __FILE__, __LINE__, true));
        if (grown == nullptr) return false;
        s_records = grown;
        s_capacity = capacity;
    }
    RFunction& record = s_records[s_functionCount];
    // Clearing all 64 bytes supplies the terminator that the copy below leaves out and the index
    // needs.
    std::memset(record.name, 0, sizeof record.name);
    std::memcpy(record.name, name, length);
    record.function = function;
    record.argCount = argCount;
    record.flag = flag;
    record.reserved = -1;
    Index().emplace(record.name, s_functionCount); // a later record of the name is never found by name
    ++s_functionCount;
    return true;
}

bool Function_IsRegistered(const char* name) {
    return name != nullptr && FindBuiltin(name) != FUNCTION_ID_NONE;
}

bool Function_Replace(const char* name, TRoutine function) {
    if (name == nullptr) return false;
    int32_t index = FindBuiltin(name);
    if (index < 0) return false;
    // Only the function changes. Ids already given out now run the new one, with the old argument
    // count and flag.
    s_records[index].function = function;
    return true;
}

bool Function_Find(const char* name, int32_t* id) {
    int32_t found = FUNCTION_ID_NONE;
    bool ok = false;
    if (name != nullptr && name[0] != '\0') {
        // The first match wins, so a script hides a built-in of the same name. Script 5 gives
        // 100005, extension function 2 gives 500002.
        if (int32_t script = Script_Find(name); script >= 0) {
            found = FUNCTION_ID_SCRIPT_BASE + script;
        } else if (int32_t extension = FindExtension(name); extension >= 0) {
            found = FUNCTION_ID_EXTENSION_BASE + extension;
        } else if (!Code_IsCompiledMode() && std::strcmp(name, "script_execute") == 0) {
            found = FUNCTION_ID_SCRIPT_EXECUTE;
        } else {
            found = FindBuiltin(name);
        }
        ok = found != FUNCTION_ID_NONE;
    }
    if (id != nullptr) *id = found;
    return ok;
}

bool Function_GetInfo(int32_t index, const RFunction** record, TRoutine* function, int* argCount, uint8_t* flag) {
    const RFunction* entry = Function_Record(index);
    if (entry == nullptr) return false;
    if (record != nullptr) *record = entry;
    if (function != nullptr) *function = entry->function;
    if (argCount != nullptr) *argCount = entry->argCount;
    if (flag != nullptr) *flag = entry->flag;
    return true;
}

const RFunction* Function_Record(int32_t index) {
    // Refuses -1 as well as script and extension ids beyond the count.
    if (index < 0 || index >= s_functionCount) return nullptr;
    return &s_records[index];
}

bool Function_Runs(int32_t index, TRoutine function) {
    const RFunction* record = Function_Record(index);
    return record != nullptr && function != nullptr && record->function == function;
}

int32_t Function_Count() {
    return s_functionCount;
}
int32_t Function_Capacity() {
    return s_capacity;
}

void Function_Free() {
    MemoryManager::Free(s_records);
    s_records = nullptr;
    s_functionCount = 0;
    s_capacity = 0;
    delete s_index;
    s_index = nullptr;
    // The pointer may refer to a record in the array just freed.
    g_pCurrentBuiltin = nullptr;
}
