// Registration of built-in variables from an ordered list of names and per-theme tables.
#include "world/Variable_Instance_Convert.h"

#include "core/Console_Output.h"

#include <cstring>

// Each name is found by a linear string search over every table entry. If a name appears in more
// than one table, the first table in `tables` wins.
void BuiltIn_RegisterInOrder(const char* const* names, int32_t nameCount, const BuiltInVariableTable* tables,
                             int32_t tableCount) {
    for (int32_t n = 0; n < nameCount; ++n) {
        const BuiltInVariableEntry* found = nullptr;
        // The `found` test stops the search at the first table that has the name, so later tables
        // are not scanned.
        for (int32_t t = 0; t < tableCount && found == nullptr; ++t) {
            for (int32_t e = 0; e < tables[t].count; ++e) {
                if (std::strcmp(tables[t].entries[e].name, names[n]) == 0) {
                    found = &tables[t].entries[e];
                    break;
                }
            }
        }
        if (found == nullptr) {
            g_ErrorConsole->Output("INTERNAL ERROR: built-in variable %s has no accessors\n", names[n]);
            // Registering the name with null accessors still uses up its id, so every later name
            // keeps the id its position gives it.
            Variable_BuiltIn_Add(names[n], nullptr, nullptr);
            continue;
        }
        Variable_BuiltIn_Add(names[n], found->getter, found->setter);
    }
}
