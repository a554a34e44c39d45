// The built-in variable table and its name map.
#include "core/Variable_BuiltIn.h"

#include "core/Console_Output.h"
#include "core/Core_Hooks.h"
#include "core/Hash_Map.h"
#include "core/Memory_Manager.h"
#include "core/String_Support.h"
#include "core/Variable_Global.h"

#include <new>

namespace {
// Keeps built-in variables in a fixed array whose index is the variable's id, with a hash map from
// name to id beside it. Init empties both and runs the registrars, which are expected to call Add;
// lookups then go by name through the map or by id straight into the array. The map borrows its
// key strings from the records, so it must be emptied or deleted before the names are freed.
RVariableRoutine s_table[VARIABLE_BUILTIN_MAX];
int32_t s_variableBuiltInCount = 0;
CNameHashMap* s_variableBuiltInNames = nullptr;

void ClearTable() {
    for (RVariableRoutine& record : s_table) {
        MEM_FREE(record.name);
        record = RVariableRoutine{};
        // A zeroed record would claim argument 0, so the "no argument" mark is set explicitly.
        record.argument = -1;
    }
    s_variableBuiltInCount = 0;
}
} // namespace

void Variable_BuiltIn_Init() {
    delete s_variableBuiltInNames;
    s_variableBuiltInNames = new (std::nothrow) CNameHashMap(128);
    ClearTable();
    const CoreHooks::Variables& registrars = Core_Hooks().variables;
    // Ids follow registration order, so swapping these two calls would renumber the variables.
    if (registrars.registerInstanceVariables != nullptr) registrars.registerInstanceVariables();
    if (registrars.registerGlobalVariables != nullptr) registrars.registerGlobalVariables();
}

void Variable_BuiltIn_Add(const char* name, BuiltInGetter getter, BuiltInSetter setter) {
    if (s_variableBuiltInCount >= VARIABLE_BUILTIN_MAX) {
        Console_ShowMessageBox(nullptr, "INTERNAL ERROR: Adding too many variables");
        return;
    }
    if (name == nullptr) return;
    if (s_variableBuiltInNames == nullptr) s_variableBuiltInNames = new (std::nothrow) CNameHashMap(128);
    RVariableRoutine& record = s_table[s_variableBuiltInCount];
    MEM_FREE(record.name);
    record.name = String_Duplicate(name);
    record.getter = getter;
    record.setter = setter;
    record.canSet = setter != nullptr;
    record.argument = -1;
    // The map keeps the table's own copy, which lives as long as the record.
    if (s_variableBuiltInNames != nullptr && record.name != nullptr)
        s_variableBuiltInNames->Insert(record.name, s_variableBuiltInCount);
    // Advances even if copying the name or creating the map failed, so later ids do not shift;
    // such a variable is reachable by id but not by name.
    ++s_variableBuiltInCount;
}

// Call it after Variable_BuiltIn_Add, which resets the argument to -1.
void Variable_BuiltIn_SetArgument(int32_t id, int32_t n) {
    if (id >= 0 && id < s_variableBuiltInCount) s_table[id].argument = n;
}

int32_t Variable_BuiltIn_Find(const char* name) {
    if (s_variableBuiltInNames == nullptr || name == nullptr) return -1;
    const int32_t* id = s_variableBuiltInNames->Find(name);
    return id != nullptr ? *id : -1;
}

const char* Variable_BuiltIn_Name(int32_t id) {
    if (id < 0 || id >= s_variableBuiltInCount || s_table[id].name == nullptr) return "<unknown built-in variable>";
    return s_table[id].name;
}

// The pointer refers to the static table, so its contents change on the next Init or Free.
const RVariableRoutine* Variable_BuiltIn_Get(int32_t id) {
    if (id < 0 || id >= s_variableBuiltInCount) return nullptr;
    return &s_table[id];
}

int32_t Variable_BuiltIn_Count() {
    return s_variableBuiltInCount;
}

void Variable_BuiltIn_Free() {
    // The map's keys are the table's names: empty it before they go.
    if (s_variableBuiltInNames != nullptr) s_variableBuiltInNames->Clear();
    ClearTable();
    Variable_FreeFlags();
}
