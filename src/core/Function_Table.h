// The built-in function table: every built-in of the runner, registered by name at
// start-up, called by index at run time.
//
// The table is one contiguous array of records that grows by 500 records. A function id
// (what Function_Find gives and what compiled call tables and the interpreter store) is
// the record index for a built-in, 100000 + n for script n, 499999 for the interpreter's
// own "script_execute" and 500000 + n for extension function n. Ids come from outside the
// table's own code, so every look-up by id checks its range.
//
// Families of built-ins register in a fixed family order (src/builtins), so the table order is
// the function-id order. A name is found by its first record: a family that names a built-in
// already registered passes it over.
#pragma once

#include "core/Value_RValue.h"

#include <cstddef>
#include <cstdint>

class CInstance;

// (result, self, other, argument count, argument values).
using TRoutine = void (*)(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

// Defines a built-in of the TRoutine shape: `BUILTIN_ROUTINE(F_Name) { ... }`. A built-in reads
// only what it needs, so every parameter may go unused.
#define BUILTIN_ROUTINE(name)                                                                                          \
    void name([[maybe_unused]] RValue& result, [[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other,    \
              [[maybe_unused]] int argc, [[maybe_unused]] RValue* args)

constexpr size_t FUNCTION_NAME_SIZE = 64; // name bytes including the terminator
constexpr int FUNCTION_TABLE_GROWTH = 500;
constexpr int FUNCTION_ANY_ARGS = -1;

constexpr int32_t FUNCTION_ID_NONE = -1;
constexpr int32_t FUNCTION_ID_SCRIPT_BASE = 100000;
constexpr int32_t FUNCTION_ID_SCRIPT_EXECUTE = 499999;
constexpr int32_t FUNCTION_ID_EXTENSION_BASE = 500000;

struct RFunction {
    char name[FUNCTION_NAME_SIZE];
    TRoutine function;
    int32_t argCount; // FUNCTION_ANY_ARGS: any number
    uint8_t flag;
    int32_t reserved; // -1
};

// Appends a record. A name of 64 bytes or more (or a null/empty name) does not fit the
// record: it is refused with a line on the error console and the answer is false.
bool Function_Add(const char* name, TRoutine function, int argCount, uint8_t flag);
// True when a built-in record of that exact name exists (scripts and extensions not counted).
bool Function_IsRegistered(const char* name);
// Replaces the function of the first record of that exact name; false when there is none.
bool Function_Replace(const char* name, TRoutine function);
// Name to function id: scripts, then extension functions, then (bytecode only)
// "script_execute", then built-ins in registration order. False and -1 when not found.
bool Function_Find(const char* name, int32_t* id);
// Fills the outputs for a built-in index in range; otherwise leaves them and answers false.
bool Function_GetInfo(int32_t index, const RFunction** record, TRoutine* function, int* argCount, uint8_t* flag);
// The record of a built-in index, or null out of range.
const RFunction* Function_Record(int32_t index);
// True when built-in index `index` runs `function` (nothing else has been put in its place).
bool Function_Runs(int32_t index, TRoutine function);
int32_t Function_Count();
int32_t Function_Capacity();
// Drops the whole table (count and capacity 0).
void Function_Free();

// Extension functions are found through the extension subsystem's finder (name -> extension
// index or -1), core's hook `functions.extensionFinder`.
using ExtensionFinder = int32_t (*)(const char* name);

// ---- implementation lists ----------------------------------------------------------

// A file of built-ins ends in one table of {name, function} rows and hands it out as a
// BuiltinImplList. The family order tables (src/builtins) give each name its place, count
// and flag, and take the function from these lists by name; a name that no list provides is
// registered with the not-implemented stub.
struct BuiltinImpl {
    const char* name;
    TRoutine function;
};

struct BuiltinImplList {
    const BuiltinImpl* rows;
    size_t count;
};

template <size_t N>
constexpr BuiltinImplList MakeBuiltinImplList(const BuiltinImpl (&rows)[N]) {
    return {rows, N};
}

// ---- the running built-in ----------------------------------------------------------

// The record of the built-in that is running (null outside built-in calls); the argument
// getters name it in their messages. Set and restored by every call path.
extern const RFunction* g_pCurrentBuiltin;

// Sets the running built-in for the lifetime of the guard and puts the previous one back.
class CurrentBuiltinScope {
public:
    explicit CurrentBuiltinScope(const RFunction* record) : previous_(g_pCurrentBuiltin) { g_pCurrentBuiltin = record; }
    ~CurrentBuiltinScope() { g_pCurrentBuiltin = previous_; }
    CurrentBuiltinScope(const CurrentBuiltinScope&) = delete;
    CurrentBuiltinScope& operator=(const CurrentBuiltinScope&) = delete;

private:
    const RFunction* previous_;
};
