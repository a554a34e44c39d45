#include "core/Function_Table.h"

#include "core/Code_Entry.h"
#include "core/Console_Output.h"
#include "core/Memory_Manager.h"
#include "core/Script_Table.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

const RFunction* g_pCurrentBuiltin = nullptr;

namespace {
RFunction* s_records = nullptr;
int32_t s_count = 0;
int32_t s_capacity = 0;
ExtensionFinder s_extensionFinder = nullptr;

// Length of a name that fits a record (1..63 bytes), else 0.
size_t FittingLength(const char* name) {
    if (name == nullptr) return 0;
    size_t length = strnlen(name, FUNCTION_NAME_SIZE);
    return length < FUNCTION_NAME_SIZE ? length : 0;
}

int32_t FindBuiltin(const char* name) {
    for (int32_t i = 0; i < s_count; ++i)
        if (std::strcmp(s_records[i].name, name) == 0) return i;
    return FUNCTION_ID_NONE;
}
} // namespace

bool Function_Add(const char* name, TRoutine function, int argCount, uint8_t flag) {
    size_t length = FittingLength(name);
    if (length == 0) {
        g_ErrorConsole->Output("Built-in name refused (empty or %zu bytes or longer): %.64s\n",
                               FUNCTION_NAME_SIZE, name != nullptr ? name : "(null)");
        return false;
    }
    if (s_count >= s_capacity) {
        int32_t capacity = s_capacity + FUNCTION_TABLE_GROWTH;
        auto* grown = static_cast<RFunction*>(MemoryManager::ReAlloc(
            s_records, sizeof(RFunction) * static_cast<size_t>(capacity), __FILE__, __LINE__, true));
        if (grown == nullptr) return false;
        s_records = grown;
        s_capacity = capacity;
    }
    RFunction& record = s_records[s_count];
    std::memset(record.name, 0, sizeof record.name);
    std::memcpy(record.name, name, length);
    record.function = function;
    record.argCount = argCount;
    record.flag = flag;
    record.reserved = -1;
    ++s_count;
    return true;
}

bool Function_Replace(const char* name, TRoutine function) {
    if (name == nullptr) return false;
    int32_t index = FindBuiltin(name);
    if (index < 0) return false;
    s_records[index].function = function;
    return true;
}

bool Function_Find(const char* name, int32_t* id) {
    int32_t found = FUNCTION_ID_NONE;
    bool ok = false;
    if (name != nullptr && name[0] != '\0') {
        if (int32_t script = Script_Find(name); script >= 0) {
            found = FUNCTION_ID_SCRIPT_BASE + script;
        } else if (int32_t extension = s_extensionFinder != nullptr ? s_extensionFinder(name) : -1;
                   extension >= 0) {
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

bool Function_GetInfo(int32_t index, const RFunction** record, TRoutine* function, int* argCount,
                      uint8_t* flag) {
    const RFunction* entry = Function_Record(index);
    if (entry == nullptr) return false;
    if (record != nullptr) *record = entry;
    if (function != nullptr) *function = entry->function;
    if (argCount != nullptr) *argCount = entry->argCount;
    if (flag != nullptr) *flag = entry->flag;
    return true;
}

const RFunction* Function_Record(int32_t index) {
    if (index < 0 || index >= s_count) return nullptr;
    return &s_records[index];
}

int32_t Function_Count() { return s_count; }
int32_t Function_Capacity() { return s_capacity; }

void Function_Free() {
    MemoryManager::Free(s_records);
    s_records = nullptr;
    s_count = 0;
    s_capacity = 0;
    g_pCurrentBuiltin = nullptr;
}

void Function_SetExtensionFinder(ExtensionFinder finder) { s_extensionFinder = finder; }

bool Function_RegisterFamilies(const FunctionFamily* families, size_t familyCount) {
    // name -> family that registers it ("" for a record already in the table).
    std::unordered_map<std::string_view, const char*> seen;
    for (int32_t i = 0; i < s_count; ++i) seen.emplace(s_records[i].name, "");
    bool fit = true;
    for (size_t f = 0; f < familyCount; ++f) {
        const FunctionFamily& family = families[f];
        const char* familyName = family.name != nullptr ? family.name : "";
        for (size_t e = 0; e < family.count; ++e) {
            const char* name = family.entries[e].name;
            if (FittingLength(name) == 0) {
                g_ErrorConsole->Output("Built-in family %s: entry %zu has an unfit name\n", familyName, e);
                fit = false;
                continue;
            }
            auto [where, added] = seen.emplace(name, familyName);
            if (!added) {
                g_ErrorConsole->Output("Built-in %s registered twice (families %s and %s)\n", name,
                                       where->second[0] != '\0' ? where->second : "(table)", familyName);
                fit = false;
            }
        }
    }
    if (!fit) return false;
    for (size_t f = 0; f < familyCount; ++f)
        for (size_t e = 0; e < families[f].count; ++e) {
            const FunctionFamilyEntry& entry = families[f].entries[e];
            if (!Function_Add(entry.name, entry.function, entry.argCount, entry.flag)) return false;
        }
    return true;
}
