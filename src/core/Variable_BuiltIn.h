// The table of built-in variables: variables such as x, y or score that are read and written
// through getter and setter functions rather than stored in slots. Their ids are the record
// indices, 0..499, well inside the built-in id range 0..9999.
//
// The table itself knows no variable: `Variable_BuiltIn_Init` runs the registrars that the
// owners of the instance and global built-in variables install, in that order.
#pragma once

#include "core/Value_RValue.h"

#include <cstdint>

class ZOObjectBase;

// Reads the variable of `instance` (element `index`, or ARRAY_INDEX_NONE) into `out`; true.
using BuiltInGetter = bool (*)(ZOObjectBase* instance, int32_t index, RValue& out);
// Writes it; true when the value was accepted.
using BuiltInSetter = bool (*)(ZOObjectBase* instance, int32_t index, const RValue& value);

struct RVariableRoutine {
    char* name; // memory-manager copy
    BuiltInGetter getter;
    BuiltInSetter setter; // null for read-only variables
    bool canSet;
    // argument0 .. argument15: the argument number the getter reads (the interpreter reads
    // the argument frame itself); -1 for every other variable.
    int32_t argument;
};

constexpr int32_t VARIABLE_BUILTIN_MAX = 500;

// Creates the name map, clears the table and runs the registrars (core's hooks `variables`:
// the instance variables, then the global ones).
void Variable_BuiltIn_Init();
// Registers a variable (the name is copied). A full table shows, in a message box
// (Console_ShowMessageBox), "INTERNAL ERROR: Adding too many variables" and adds nothing.
void Variable_BuiltIn_Add(const char* name, BuiltInGetter getter, BuiltInSetter setter);
// Marks a registered id as the reader of argument `n` of the running script call (its getter
// gives that argument, undefined past the end); ignored for an id that is not registered.
void Variable_BuiltIn_SetArgument(int32_t id, int32_t n);
// Id of the named built-in variable, or -1.
int32_t Variable_BuiltIn_Find(const char* name);
// Its name, or "<unknown built-in variable>" for an id that is not registered.
const char* Variable_BuiltIn_Name(int32_t id);
// The record of a registered id, or null.
const RVariableRoutine* Variable_BuiltIn_Get(int32_t id);
int32_t Variable_BuiltIn_Count();
// Frees the names, empties the table and frees the variable flag bytes.
void Variable_BuiltIn_Free();
