// The name tables of game variables: global names by global slot, instance names by instance
// slot (with a name map), the locals of each code entry, and the legacy list of instance names
// of older game files. The game file fills them while it loads; the debugger, error messages
// and saved games turn ids back into names and names into ids through them.
//
// Every table keeps its own copies of the names.
#pragma once

#include <cstddef>
#include <cstdint>

class ZOObjectBase;

// Game files from bytecode version 15 on carry the name tables; older ones use the legacy list.
void Variable_SetUseGameFileTables(bool on);
bool Variable_UseGameFileTables();

// Sizes the global and instance name tables and creates the instance-name map.
void Variable_Init(int32_t globalCount, int32_t instanceCount);
// Empties every name table (end of the run, or before another game file loads).
void Variable_Names_Clear();
// Shutdown: empties every name table and frees the instance-name map (the next Variable_Init
// makes a new one).
void Variable_Shutdown();

// Names slot `slot` of scope SCOPE_GLOBAL or SCOPE_SELF; returns slot + 100000. SCOPE_BUILTIN
// returns the built-in id of the name instead. Other scopes store nothing and return the id.
// A negative slot gives -1.
int32_t Variable_SetName(const char* name, int32_t scope, int32_t slot);

// Reads the locals table of the game file at `tableOffset`: a count, then per entry
// {local count, code-name offset} and that many {local index, local-name offset}, all 32-bit
// little-endian; name offsets count from the start of the file (0: no name). False when the
// table or a name does not lie within the file.
bool Variable_LoadLocals(const uint8_t* file, size_t fileSize, size_t tableOffset);
// Locals of a code entry: their count (-1 when the entry has none) and names.
int32_t Variable_LocalCount(const char* codeName);
const char* Variable_LocalName(const char* codeName, int32_t slot);

// Legacy list: id of the name, appending it when missing.
int32_t Variable_FindAlloc(const char* name);
// Legacy list: id of the name or -1.
int32_t Variable_Find(const char* name);
// The built-in id when a built-in variable has the name, else Variable_FindAlloc.
int32_t Variable_FindAny(const char* name);

// Global slot of the name or -1.
int32_t Variable_Global_Find(const char* name);
// Instance slot of the name or -1.
int32_t Variable_Instance_Find(const char* name);
int32_t Variable_GlobalNameCount();   // used length of the global names
int32_t Variable_InstanceNameCount(); // used length of the instance names
// The name of a global or instance slot (null when the slot has none).
const char* Variable_GlobalName(int32_t slot);
const char* Variable_InstanceName(int32_t slot);
// The locals tables in the order they were loaded: their number and the code name of each.
int32_t Variable_LocalTableCount();
const char* Variable_LocalTableCodeName(int32_t table);
// Slot of the name for the object: the global names for the global object (outside
// script-object mode), else the instance names; -1 when missing.
int32_t Variable_FindSlot(ZOObjectBase* object, const char* name);
// As Variable_FindSlot, adding a missing name (first free global entry, or appended to the
// instance names).
int32_t Variable_FindSlotAlloc(ZOObjectBase* object, const char* name);

// For the debugger: built-in id, else instance slot + 100000, else global slot + 100000, else
// the running code's local index + 100000; -1 when none.
int32_t Variable_FindID(const char* name);
// The code running now (null when none), for Variable_FindID; installed by the interpreter.
void Variable_SetRunningCodeNameProvider(const char* (*provider)());

// Name of a game-variable id in a scope ("<unknown variable>" when there is none).
const char* Variable_GetName(const char* codeName, int32_t scope, int32_t id);
// As Variable_GetName, with built-in names for ids below 100000.
const char* Variable_GetNameAny(const char* codeName, int32_t scope, int32_t id);
// The id a variable list saved under this name (as Variable_GetNameAny with SCOPE_SELF wrote
// it): instance slot + 100000, or legacy id, or built-in id; -1 when no table knows it.
int32_t Variable_FindSavedName(const char* name);
