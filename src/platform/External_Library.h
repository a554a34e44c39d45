// Calls into external libraries: game code binds a function exported by a shared object and calls
// it with script values (the external_define and external_call built-ins, and the functions of
// extension packages).
//
// `DLL_Define` loads a library once per path (dlopen), finds the export and records how to call
// it in the external-function table; `External_Call` converts the script's values and makes the
// call through libffi. An export is looked up under its plain name first and then under its
// stdcall-decorated name ("_%s@%d" with the bytes its arguments take on a 32-bit stack); the
// entry records which one was found. On this platform there is one calling convention, the
// system's own, so both kinds of entry are called the same way and the flag is only kept.
//
// Limits: at most 16 arguments; string arguments only when a function has at most 4 arguments.
// Arguments and results are numbers (doubles) or texts (pointers to UTF-8).
//
// A library whose export name contains "RegisterCallbacks" is handed four host functions when
// that export is defined (External_Host.h); it may call them later from its own threads.
//
// Entries are never removed while the program runs; external_free only forgets their library,
// so every index stays a valid number for good. Main thread only.
#pragma once

#include "core/Value_RValue.h"

#include <cstdint>
#include <string>

constexpr int32_t EXTERNAL_MAX_ARGUMENTS = 16;
// Functions with more arguments than this take numbers only.
constexpr int32_t EXTERNAL_MAX_STRING_ARGUMENTS = 4;

// Binds `exportName` of `library`. `stringArguments` holds argCount flags (at most 16 are read;
// null: all numbers). The call type is accepted and not used: the convention follows the name
// under which the export was found. Returns the entry index, or -1 after a line on the debug
// console (too many arguments, strings with more than four arguments, a library that does not
// load); a missing export gives -1 without a line.
int32_t DLL_Define(const char* library, const char* exportName, int32_t callType, int32_t argCount,
                   const bool* stringArguments, bool resultIsString);

// Calls entry `index` with `argc` values into `result`. The result is the number 0 whenever no
// call happens: an index that names no entry, a count other than the entry's, a library freed
// by external_free, or calls turned off ("-ext").
void External_Call(int32_t index, int32_t argc, const RValue* args, RValue& result);

// external_free: the library the name maps to is unloaded once and every entry defined from it
// becomes a call that does nothing. Defining a function again loads it anew.
void Extension_FreeLibrary(const char* library);

// "-ext": definitions still work but every call returns at once with the result 0.
void External_SetCallsDisabled(bool disabled);
bool External_CallsDisabled();

// Where a library name is loaded from: the save-area file when one exists, else the game-folder
// file when one exists, else the name as given (the system's library search then applies).
std::string External_MapLibraryName(const char* library);

// Inspection (tests and reports).
struct ExternalEntryInfo {
    std::string libraryPath;
    std::string exportName;
    bool loaded = false;  // false after external_free
    bool stdcall = false; // found under its decorated name
    int32_t argCount = 0;
    bool resultIsString = false;
};
int32_t External_Count();
bool External_GetInfo(int32_t index, ExternalEntryInfo* info);

// Unloads every library still held and empties the table (program exit, tests).
void External_FreeAll();
