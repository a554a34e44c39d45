// Extension packages: named groups of library files, each file naming the functions that live in
// its library and, optionally, an initialisation and a finalisation function.
//
// The game file lists them in its "EXTN" chunk. `Extension_Load` reads the chunk into the
// package classes; `Extension_Prepare` binds every listed function to an export of its library
// (External_Library.h) while the game is prepared; scripts then find an extension function by
// name (function id 500000 + its id) and call it by id. The init functions run when the game
// starts, the final functions when it ends. Packages named "RuvoWorks" are skipped entirely.
//
// Every offset, count and text of the chunk is checked against the image; a damaged chunk fails
// the load with a message naming what is wrong. Main thread only.
#pragma once

#include "core/Value_RValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ByteReader;
struct ChunkInput;

constexpr int32_t EXTENSION_ARGUMENT_TYPES = 16; // types kept per function
constexpr int32_t EXTENSION_TYPE_STRING = 1;
constexpr int32_t EXTENSION_TYPE_NUMBER = 2;
constexpr int32_t EXTENSION_KIND_OTHER_CALL = 12; // asks for the call type the binding ignores
// Function ids index tables made while preparing: ids from the file must lie in 0..this.
constexpr int32_t EXTENSION_MAX_FUNCTION_ID = 65535;

struct CExtensionPackage;

struct CExtensionFunction {
    std::string name;         // what scripts call it by
    std::string externalName; // the export's name in the library
    int32_t kind = 0;
    int32_t id = 0;
    int32_t argCount = -1;
    int32_t argTypes[EXTENSION_ARGUMENT_TYPES] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    int32_t resultType = EXTENSION_TYPE_NUMBER;
    std::string extraText;                // never set from the file
    CExtensionPackage* package = nullptr; // set while preparing
};

struct CExtensionConstant {
    std::string name;
    std::string value;
};

struct CExtensionFile {
    std::string fileName; // relative to the game folder
    int32_t kind = 0;
    std::string initFunction;  // may be empty
    std::string finalFunction; // may be empty
    std::vector<std::unique_ptr<CExtensionFunction>> functions;
    std::vector<std::unique_ptr<CExtensionConstant>> constants; // the record carries none

    // The first function with that script name, or null.
    CExtensionFunction* FindFunction(const char* name) const;
};

struct CExtensionPackage {
    std::string name;
    std::string text2, text3;                           // stored, not used
    std::vector<std::unique_ptr<CExtensionFile>> files; // a null slot: the file record was absent

    CExtensionFunction* FindFunction(const char* name) const;
};

// The records of an "EXTN" chunk, given as a part of the game file image (ByteReader::Part), as
// packages (null slots for absent records); an empty chunk holds none. False (and no packages)
// with a message in `error` when the chunk is damaged.
bool Extension_ReadChunk(const ByteReader& chunk, std::vector<std::unique_ptr<CExtensionPackage>>* packages,
                         std::string* error);

// Reads the chunk into the package table, replacing the packages read before; false (and no
// packages) when it is damaged.
bool Extension_Load(const ChunkInput& input, std::string* error);

// The package table: null slots for absent records and for "RuvoWorks" once prepared.
const std::vector<std::unique_ptr<CExtensionPackage>>& Extension_Packages();

// The prepare step: binds every function of every package but "RuvoWorks" to its export in the
// library `gameFolder` + file name. Always true: a function that fails to bind is only noted
// (the binding says why) and calling it does nothing.
bool Extension_Prepare(const std::string& gameFolder);

// Over the packages in order, the id of the first function of that script name; -1 when none.
int32_t Extension_FindFunction(const char* name);

// Calls function `id` with the values; false when the id is out of range or no prepared
// function has it. The result is the number 0 when no call happens.
bool Extension_CallFunction(int32_t id, int32_t argc, const RValue* args, RValue& result);

// The init (final) functions, package by package and file by file: a script of that name runs in
// place of the library function. A missing function or a failing script is a fatal error that
// stops the walk; the answer is then false.
bool Extension_Initialise();
bool Extension_Finalise();

// Drops the packages and the prepared tables (the game data is freed).
void Extension_FreeAll();
