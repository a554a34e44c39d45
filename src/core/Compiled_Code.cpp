/*
 * Maps the compiled code's call-table slots to function ids by name at load time, and looks up
 * fast entries of registered built-ins. The ids live in a fixed static array, and s_callTableCount
 * bounds every look-up.
 */
#include "core/Compiled_Code.h"

#include "core/Console_Output.h"

namespace {
int32_t s_callTable[COMPILED_CALL_TABLE_SIZE];
int32_t s_callTableCount = 0;
} // namespace

bool Compiled_ResolveCallTable(const char* const* names, int32_t count) {
    // Every call clears the table first, so a refused or partly failed resolve never keeps ids
    // from an earlier one.
    Compiled_ClearCallTable();
    if (count < 0 || count > COMPILED_CALL_TABLE_SIZE || (count > 0 && names == nullptr)) {
        g_ErrorConsole->Output("Compiled call table of %d entries refused (at most %d)\n", count,
                               COMPILED_CALL_TABLE_SIZE);
        return false;
    }
    bool all = true;
    for (int32_t slot = 0; slot < count; ++slot) {
        int32_t id = FUNCTION_ID_NONE;
        if (!Function_Find(names[slot], &id)) {
            g_ErrorConsole->Output("Compiled code refers to an unknown function: %s\n",
                                   names[slot] != nullptr ? names[slot] : "(null)");
            // Resolution goes on past an unknown name, so each bad name is reported in one pass.
            all = false;
        }
        s_callTable[slot] = id;
    }
    s_callTableCount = count;
    return all;
}

int32_t Compiled_CallTableId(int32_t slot) {
    if (slot < 0 || slot >= s_callTableCount) return FUNCTION_ID_NONE;
    return s_callTable[slot];
}

void Compiled_ClearCallTable() {
    for (int32_t& id : s_callTable) id = FUNCTION_ID_NONE;
    s_callTableCount = 0;
}

FastEntry Compiled_FastEntry(const char* name) {
    int32_t id = FUNCTION_ID_NONE;
    if (!Function_Find(name, &id)) return {nullptr, nullptr};
    const RFunction* record = Function_Record(id); // null for a script or extension id
    if (record == nullptr) return {nullptr, nullptr};
    // registered takes the record's argument count, which CallFast uses to pad shorter calls.
    return {record->function, record, record->argCount};
}
