/*
 * Connects the names in the family tables to the routines behind them. A BuiltinBinder is first
 * filled from the implementation lists; Builtin_RegisterTable then walks a family table, drops
 * rows that Family_RowApplies rejects for the context, and adds the rest to the function table. A
 * name without a routine is bound to Builtin_NotImplemented, so registration succeeds and the
 * error comes when it is called. Names already registered are skipped, so the order of the tables
 * decides which row counts.
 */
#include "builtins/Builtin_Register.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"

bool Family_RowApplies(const FamilyRow& row, const BuiltinContext& context) {
    switch (row.mode) {
    case FamilyMode::Always:
        return true;
    case FamilyMode::Version1:
        return !context.version2;
    case FamilyMode::Version2:
        return context.version2;
    case FamilyMode::Format800:
        return context.formatLevel >= 800;
    case FamilyMode::Format700:
        // Covers every level below 800: 799 applies here, 800 in the case above.
        return context.formatLevel < 800;
    }
    return false;
}

BUILTIN_ROUTINE(Builtin_NotImplemented) {
    const char* name = g_pCurrentBuiltin != nullptr ? g_pCurrentBuiltin->name : "<unknown built-in>";
    Error_Runtime("%s: not implemented", name);
}

BuiltinBinder::BuiltinBinder(std::span<const BuiltinImplList> lists) {
    for (const BuiltinImplList& list : lists) {
        for (size_t i = 0; i < list.count; ++i) {
            const BuiltinImpl& row = list.rows[i];
            if (row.name == nullptr) continue;
            // emplace leaves an existing entry alone, so the first list to supply a name wins.
            if (m_functions.emplace(row.name, row.function).second) {
                m_names.push_back(row.name);
            } else {
                m_duplicates.emplace_back(row.name);
            }
        }
    }
}

TRoutine BuiltinBinder::Find(const char* name) const {
    if (name == nullptr) return nullptr;
    const auto found = m_functions.find(name);
    return found != m_functions.end() ? found->second : nullptr;
}

bool Builtin_RegisterTable(const FamilyTable& table, const BuiltinContext& context, const BuiltinBinder& binder) {
    for (size_t i = 0; i < table.count; ++i) {
        const FamilyRow& row = table.rows[i];
        if (!Family_RowApplies(row, context) || Function_IsRegistered(row.name)) continue;
        TRoutine function = binder.Find(row.name);
        if (function == nullptr) function = Builtin_NotImplemented;
        // The first failure ends the walk; rows added before it stay registered.
        if (!Function_Add(row.name, function, row.argCount, row.flag)) {
            g_ErrorConsole->Output("Built-in family %s: %s could not be registered\n", table.name,
                                   row.name != nullptr ? row.name : "(null)");
            return false;
        }
    }
    return true;
}
