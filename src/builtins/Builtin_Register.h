// Registering a family: each row of its order table is added to the function table with the
// function the implementation lists give its name, or with the not-implemented stub.
#pragma once

#include "builtins/Builtin_Family.h"
#include "core/Function_Table.h"

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The function of every name that has none yet: raises the runtime error "<name>: not
// implemented" with the running built-in's name, and leaves the result as the call prepared it.
BUILTIN_ROUTINE(Builtin_NotImplemented);

// Finds functions by name in a set of implementation lists.
class BuiltinBinder {
public:
    explicit BuiltinBinder(std::span<const BuiltinImplList> lists);

    // The function of the name, or null when no list provides it.
    TRoutine Find(const char* name) const;
    // Every name the lists provide, in list order.
    const std::vector<const char*>& Names() const { return m_names; }
    // Names provided more than once (a programming error: the first one would be used).
    const std::vector<std::string>& Duplicates() const { return m_duplicates; }

private:
    std::unordered_map<std::string_view, TRoutine> m_functions;
    std::vector<const char*> m_names;
    std::vector<std::string> m_duplicates;
};

// Adds, in table order, every row that applies to the context, each with its function from the
// binder (Builtin_NotImplemented when it has none). A name already in the function table keeps
// its first record and the row is passed over. False, after a line on the error console naming
// the family and the name, when the function table refuses a row.
bool Builtin_RegisterTable(const FamilyTable& table, const BuiltinContext& context, const BuiltinBinder& binder);
